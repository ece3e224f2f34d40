/*
 * Checks the text table and the lookup on top of it. The table is tested for its single language,
 * its size, its first and last keys and for repeats; the lookup for exact texts, for unknown keys
 * and for the filling of placeholders.
 */
#include <gtest/gtest.h>

#include "core/i18n/AppTranslation.h"

TEST(Translation, TableHoldsEveryKeyInOrder)
{
    const auto &all = AppTranslation::translations();
    ASSERT_EQ(all.keys(), QStringList{QStringLiteral("en_US")});
    const AppTranslation::Table &table = all.value(QStringLiteral("en_US"));
    // Asserted, not just expected, because first() and last() below need a table that is not
    // empty.
    ASSERT_EQ(table.size(), 99);
    EXPECT_EQ(table.first().first, QStringLiteral("create_wallet"));
    EXPECT_EQ(table.last().first, QStringLiteral("remove_all_wallet"));
    QStringList keys;
    for (const auto &pair : table)
        keys << pair.first;
    // The table is a list of pairs, which would accept a key twice, so the count after removing
    // repeats must still be 99.
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), 99);
}

TEST(Translation, TextsAreExact)
{
    // Line breaks and spaces at either end are part of the text and are compared as well.
    const std::pair<const char *, const char *> cases[] = {
        {"save_seed_waring", "No one can recover these words"},
        {"profile", "Setting"},
        {"enter_pin_desc", "Enter your PIN to continue"},
        {"pin_error", "PIN mismatch"},
        {"set_pin_desc", "Let's secure your wallet with a PIN Code."},
        {"Repeat_pin", "Repeat PIN"},
        {"surence_remove_wallet", "Are you sure to remove your wallet?"},
        {"srp_1", "The "},
        {"srp_3", " provides full access to your wallet and funds.\n\nBREVANE is a "},
        {"show_srp_1", "Never give these words to anyone, or enter them into any website. "},
        {"show_srp_4", "\n\nBrevane cannot recover these words."},
        {"password_detail", "We will ask for it at each transaction. if you forget it, you will need to restore the "
                            "wallet from the seed phrase"},
    };
    for (const auto &[key, text] : cases)
        EXPECT_EQ(i18n::tr(QString::fromLatin1(key)), QString::fromUtf8(text)) << key;
}

TEST(Translation, MissingKeysAndParameters)
{
    EXPECT_EQ(i18n::tr(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));
    EXPECT_EQ(i18n::tr(QStringLiteral("repeat_pin")), QStringLiteral("repeat_pin")) << "keys are case-sensitive";
    EXPECT_EQ(i18n::tr(QStringLiteral("save_seed_heading"), {{"num", "24"}}), QStringLiteral("Your 24 Word Phrase"));
    EXPECT_EQ(i18n::tr(QStringLiteral("show_srp_3"), {{"num", "12"}}),
              QStringLiteral("It is crucial you write all of these\n12 words down, in order, and keep them safe."));
    // A parameter fills only the placeholder of its own name: "count" finds no @count here, and
    // @num stays as written without an error.
    EXPECT_EQ(i18n::tr(QStringLiteral("phrase_copied"), {{"count", "12"}}),
              QStringLiteral("@num word phrase copied to clipboard"));
    EXPECT_EQ(i18n::tr(QStringLiteral("what_word")), QStringLiteral("What was Word @num?"));
    // Parameters are filled in after the fallback to the key, so a missing key that contains a
    // placeholder is changed too.
    EXPECT_EQ(i18n::tr(QStringLiteral("@num"), {{"num", "3"}}), QStringLiteral("3")) << "a missing key is the key";
}

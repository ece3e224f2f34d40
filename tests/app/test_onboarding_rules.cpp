// The onboarding's rules without dialogs: the tiles of the phrase check, the
// split of a pasted phrase and the capitals of a wallet name.
#include <QSet>
#include <gtest/gtest.h>

#include "app/modules/home/onboarding/PastedPhrase.h"
#include "app/modules/home/onboarding/VerifyTiles.h"
#include "app/modules/home/onboarding/WalletNameDialog.h"

using onboarding_phrase::splitPastedPhrase;
using onboarding_tiles::pickTiles;

namespace {

// Cuts at each single blank and keeps empty parts, so a phrase given here needs exactly one blank
// between its words; a double blank would add an empty word and shift the indexes.
QStringList words(const char *phrase)
{
    return QString::fromLatin1(phrase).split(QLatin1Char(' '));
}

// The expected count is the number of distinct words, capped at nine: the fourth phrase has twelve
// different words and gives 9, the last has a to h and gives 8. Every position is asked, so a
// repeated word is asked at each of its places.
TEST(VerifyTiles, AskedWordAmongDistinctWordsOfThePhraseAsManyAsItHasUpToNine)
{
    struct Case
    {
        const char *phrase;
        int tiles;
    };
    const QList<Case> cases{
        {"legal winner thank year wave sausage worth useful legal winner thank yellow", 9}, // 9 distinct
        {"abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about", 2},
        {"zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo", 1},
        {"umbrella tomorrow void come effort suffer camp survey warrior heavy shoot primary", 9},
        {"a b c d e f g h h h h h", 8},
    };
    for (const Case &c : cases) {
        const QStringList phrase = words(c.phrase);
        // One generator serves all twelve positions, so each later call starts from the state the
        // earlier ones left.
        for (quint32 seed = 0; seed < 40; ++seed) {
            OnboardingRandom random = OnboardingRandom::seededForTests(seed);
            for (int index = 0; index < phrase.size(); ++index) {
                const QList<onboarding_tiles::VerifyTile> tiles = pickTiles(phrase, index, random);
                QSet<QString> shown;
                for (const auto &tile : tiles) {
                    EXPECT_TRUE(phrase.contains(tile.word)) << c.phrase;
                    EXPECT_EQ(tile.status, 0);
                    shown.insert(tile.word);
                }
                ASSERT_EQ(tiles.size(), c.tiles) << c.phrase;
                EXPECT_EQ(shown.size(), tiles.size()) << "each word once";
                // Looks for the word, not its position: asked for index 8 of the first phrase, the
                // single "legal" tile answers, though that word also stands at index 0.
                EXPECT_TRUE(shown.contains(phrase[index]));
            }
        }
    }
}

TEST(VerifyTiles, OrderIsShuffled)
{
    const QStringList phrase = words("umbrella tomorrow void come effort suffer camp survey warrior heavy shoot primary");
    OnboardingRandom random = OnboardingRandom::seededForTests(9);
    QSet<int> askedAt;
    // The asked index stays 0 while the generator runs on. The twelve words all differ, so a round
    // adds at most one place, and 50 rounds must yield at least five different ones.
    for (int round = 0; round < 50; ++round) {
        const QList<onboarding_tiles::VerifyTile> tiles = pickTiles(phrase, 0, random);
        for (int i = 0; i < tiles.size(); ++i)
            if (tiles[i].word == phrase[0])
                askedAt.insert(i);
    }
    EXPECT_GT(askedAt.size(), 4) << "the asked word does not keep one place";
}

TEST(PastedPhrase, SplitsAtEverySeparatorAndTakesOnlyTheRightNumberOfWordBeginnings)
{
    const QString twelve = QStringLiteral("abandon abandon abandon abandon abandon abandon abandon abandon abandon "
                                          "abandon abandon about");
    const QStringList twelveWords = twelve.split(QLatin1Char(' '));
    // Eleven words and an empty part still make twelve parts. An empty part counts as a beginning
    // of any word, so such a paste is accepted.
    QStringList lastEmpty = twelveWords.mid(0, 11);
    lastEmpty << QString();
    QStringList firstEmpty{QString()};
    firstEmpty << twelveWords.mid(0, 11);
    struct Case
    {
        const char *name;
        QString text;
        int count;
        // No value means the whole paste is refused, which is not the same as a list holding an
        // empty string.
        std::optional<QStringList> parts;
    };
    // A run of white space is one separator, but a comma and a blank are two: the eleven gaps add
    // eleven empty parts, 23 in all instead of 12. A full stop after twelve words makes an empty
    // thirteenth part and is refused; after eleven it makes the twelfth. Capitals are not folded
    // to small letters.
    const QList<Case> cases{
        {"blanks", twelve, 12, twelveWords},
        {"line feeds", twelveWords.join(QLatin1Char('\n')), 12, twelveWords},
        {"runs of white space", twelveWords.join(QStringLiteral(" \t\r\n ")), 12, twelveWords},
        {"each separator alone",
         twelveWords.join(QLatin1Char(';')).replace(QStringLiteral("on;ab"), QStringLiteral("on:ab")), 12, twelveWords},
        {"commas", twelveWords.join(QLatin1Char(',')), 12, twelveWords},
        {"full stops", twelveWords.join(QLatin1Char('.')), 12, twelveWords},
        {"comma and blank", twelveWords.join(QStringLiteral(", ")), 12, std::nullopt},
        {"trailing full stop", twelve + QLatin1Char('.'), 12, std::nullopt},
        {"eleven and a full stop", twelveWords.mid(0, 11).join(QLatin1Char(' ')) + QLatin1Char('.'), 12, lastEmpty},
        {"leading blank", QLatin1Char(' ') + twelveWords.mid(0, 11).join(QLatin1Char(' ')), 12, firstEmpty},
        {"beginnings", QStringLiteral("a ab aba abandon z zo zoo w wa wal wall y"), 12,
         QStringLiteral("a ab aba abandon z zo zoo w wa wal wall y").split(QLatin1Char(' '))},
        {"a part that begins no word", twelve.mid(0, twelve.size() - 5) + QStringLiteral("abxut"), 12, std::nullopt},
        {"capitals", twelve.toUpper(), 12, std::nullopt},
        {"twelve for twenty-four", twelve, 24, std::nullopt},
        {"twenty-four", twelve + QLatin1Char(' ') + twelve, 24, twelveWords + twelveWords},
        {"empty clipboard", QString(), 12, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitPastedPhrase(c.text, c.count), c.parts) << c.name;
}

TEST(WalletName, FirstLettersOfWordsBecomeCapitalsAndNothingElseChanges)
{
    const QList<QPair<QString, QString>> cases{
        {QStringLiteral("main"), QStringLiteral("Main")},
        {QStringLiteral("my  main wallet "), QStringLiteral("My  Main Wallet ")},
        {QStringLiteral("   "), QStringLiteral("   ")},
        {QStringLiteral("eBay 2nd"), QStringLiteral("EBay 2nd")},
        {QStringLiteral("ünïcode name"), QStringLiteral("Ünïcode Name")},
    };
    // One validator serves all the cases, so no case may depend on what an earlier one left in it.
    WordCapitals capitals;
    for (const auto &[typed, shown] : cases) {
        // The validator rewrites the text it is given by reference, so it works on a copy and the
        // typed form stays for the failure message. Even a name of blanks alone must come back as
        // acceptable.
        QString text = typed;
        int pos = static_cast<int>(text.size());
        EXPECT_EQ(capitals.validate(text, pos), QValidator::Acceptable);
        EXPECT_EQ(text, shown) << typed.toStdString();
    }
}

} // namespace

/*
 * Checks the word list and the prefix lookup over it, whose hints keep the order of the list, heed
 * letter case and include a word equal to the prefix.
 */
#include <QSet>
#include <gtest/gtest.h>

#include "core/wallet/Phrases.h"

TEST(Phrases, WordList)
{
    const QStringList &words = phraseList();
    ASSERT_EQ(words.size(), 2048);
    EXPECT_EQ(words.first(), QStringLiteral("abandon"));
    EXPECT_EQ(words.last(), QStringLiteral("zoo"));
    // A set drops duplicates, so 2048 here means that no word occurs twice.
    EXPECT_EQ(QSet<QString>(words.begin(), words.end()).size(), 2048);
}

TEST(Phrases, Hints)
{
    struct Case
    {
        QString prefix;
        QStringList hints;
    };
    const Case cases[] = {
        {QStringLiteral("zo"), {QStringLiteral("zone"), QStringLiteral("zoo")}},
        {QStringLiteral("sel"), {QStringLiteral("select"), QStringLiteral("sell")}},
        {QStringLiteral("zoo"), {QStringLiteral("zoo")}},
        {QStringLiteral("Zoo"), {}},
        {QStringLiteral("qq"), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Phrases::getHint(c.prefix), c.hints) << c.prefix.toStdString();
    // An empty prefix fits every word.
    EXPECT_EQ(Phrases::getHint(QString()), phraseList());
}

#pragma once
// The BIP-39 English word list and word suggestions for phrase entry.
#include <QString>
#include <QStringList>

// The 2048 words in standard order ("abandon" .. "zoo"), read once from the
// application's resources on first use.
const QStringList &phraseList();

class Phrases
{
public:
    // Words of `phraseList` starting with `prefix` (case-sensitive), in list
    // order; every word for an empty prefix.
    static QStringList getHint(const QString &prefix);
};

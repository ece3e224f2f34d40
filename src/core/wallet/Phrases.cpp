/*
 * Reads the word list from a Qt resource, keeps it for the process and answers prefix queries by
 * scanning it in order.
 */
#include "core/wallet/Phrases.h"

#include <QFile>

#include "core/common/Log.h"

namespace {
QStringList loadWords()
{
    QFile file(QStringLiteral(":/bip39/english.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        Log::write(QStringLiteral("Word list missing from resources"));
        // phraseList() keeps this empty list too, so a failed read is not repeated.
        return {};
    }
    QStringList words;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Trimming drops a carriage return, and the piece after a final newline becomes empty and
        // is skipped.
        const QByteArray word = line.trimmed();
        if (!word.isEmpty())
            words.append(QString::fromLatin1(word));
    }
    return words;
}
} // namespace

const QStringList &phraseList()
{
    static const QStringList words = loadWords();
    return words;
}

QStringList Phrases::getHint(const QString &prefix)
{
    QStringList hints;
    for (const QString &word : phraseList()) {
        if (word.startsWith(prefix, Qt::CaseSensitive))
            hints.append(word);
    }
    return hints;
}

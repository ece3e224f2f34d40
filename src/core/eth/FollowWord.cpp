/*
 * Keeps the last word said about each followed hash in one process-wide table, announces changes
 * through changed(), and words the notice shown for it. Hashes are lowered on the way in and in
 * the signal, so a listener must compare in lower case. The table has no lock: its callers must
 * keep to one thread.
 */
#include "core/eth/FollowWord.h"

#include <QHash>
#include <QTime>

#include <algorithm>

namespace eth {

namespace {
QHash<QString, FollowWord> &wordsByHash()
{
    static QHash<QString, FollowWord> words;
    return words;
}
} // namespace

FollowWords &FollowWords::instance()
{
    static FollowWords words;
    return words;
}

void FollowWords::say(const QStringList &hashes, const FollowWord &word)
{
    // All words are stored before the first signal, so a slot that looks up another hash of the
    // list already finds the new word.
    for (const QString &hash : hashes)
        wordsByHash().insert(hash.toLower(), word);
    for (const QString &hash : hashes)
        emit changed(hash.toLower());
}

void FollowWords::forget(const QStringList &hashes)
{
    for (const QString &hash : hashes)
        if (wordsByHash().remove(hash.toLower()) > 0)
            emit changed(hash.toLower());
}

void FollowWords::touch(const QStringList &hashes)
{
    for (const QString &hash : hashes)
        emit changed(hash.toLower());
}

std::optional<FollowWord> FollowWords::of(const QString &hash) const
{
    const auto found = wordsByHash().constFind(hash.toLower());
    if (found == wordsByHash().cend())
        return std::nullopt;
    return *found;
}

QString followNotice(const FollowWord &word, std::chrono::steady_clock::time_point now)
{
    if (word.answer.isEmpty())
        return QString();
    using std::chrono::duration_cast;
    if (word.heard == FollowWord::Heard::Unreached) {
        // Nothing the node said: what stopped it, and the time of the next try.
        const auto left = std::max<qint64>(0, duration_cast<std::chrono::milliseconds>(word.nextSend - now).count());
        // A steady-clock time has no time of day, so the wait left is added to the wall clock. The
        // cap of one day keeps it within int.
        const QTime at = QTime::currentTime().addMSecs(int(std::min<qint64>(left, 86400000)));
        return QStringLiteral("Its last re-send could not reach the node: %1; sent again at %2")
            .arg(word.answer, at.toString(QStringLiteral("HH:mm:ss")));
    }
    const qint64 seconds = std::max<qint64>(0, duration_cast<std::chrono::seconds>(word.nextSend - now).count());
    // Minutes round to the nearest: 59 gives "59 s", 89 gives "1 min", 90 gives "2 min".
    const QString when = seconds < 60 ? QStringLiteral("%1 s").arg(seconds)
                                      : QStringLiteral("%1 min").arg((seconds + 30) / 60);
    return QStringLiteral("Not yet taken by the node: %1; sent again in %2").arg(word.answer, when);
}

} // namespace eth

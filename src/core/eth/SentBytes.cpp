#include "core/eth/SentBytes.h"

#include <QHash>
#include <QList>

#include <algorithm>

namespace eth {

namespace {
using SentClock = std::chrono::steady_clock;

struct SentGroup
{
    QList<SignedTransaction> members; // oldest first
    std::optional<SentClock::time_point> lastTurn;
    int sending = 0; // broadcasts of its members on their way
};

struct SentMemory
{
    QHash<QString, SentGroup> groups; // by sentGroupKey
    QHash<QString, QString> groupOf;  // hash (lower case) -> sentGroupKey
};

SentMemory &sentMemory()
{
    static SentMemory m;
    return m;
}

QString sentGroupKey(const SignedTransaction &tx)
{
    return QStringLiteral("%1|%2|%3")
        .arg(QString::fromStdString(tx.chainId.str()), tx.from.toHex(), QString::fromStdString(tx.nonce.str()));
}
} // namespace

void SentBytes::remember(const SignedTransaction &tx, bool sentNow)
{
    SentMemory &m = sentMemory();
    const QString hash = tx.hash.toLower();
    if (m.groupOf.contains(hash))
        return;
    const QString key = sentGroupKey(tx);
    SentGroup &group = m.groups[key];
    group.members.append(tx);
    if (sentNow)
        group.lastTurn = SentClock::now();
    m.groupOf.insert(hash, key);
}

void SentBytes::forget(const QString &hash)
{
    SentMemory &m = sentMemory();
    const QString key = m.groupOf.take(hash.toLower());
    if (key.isEmpty())
        return;
    SentGroup &group = m.groups[key];
    group.members.removeIf([&hash](const SignedTransaction &tx) { return tx.hash.compare(hash, Qt::CaseInsensitive) == 0; });
    if (group.members.isEmpty())
        m.groups.remove(key);
}

std::optional<SignedTransaction> SentBytes::newest(const QString &hash)
{
    const SentMemory &m = sentMemory();
    const auto key = m.groupOf.constFind(hash.toLower());
    if (key == m.groupOf.cend())
        return std::nullopt;
    const SentGroup &group = m.groups[*key];
    if (group.members.isEmpty() || group.members.last().hash.compare(hash, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return group.members.last();
}

std::optional<SignedTransaction> SentBytes::newestOf(const QStringList &hashes)
{
    for (const QString &hash : hashes)
        if (std::optional<SignedTransaction> tx = newest(hash))
            return tx;
    return std::nullopt;
}

bool SentBytes::takeTurn(const QString &hash, bool force, std::chrono::milliseconds gap)
{
    SentMemory &m = sentMemory();
    const auto key = m.groupOf.constFind(hash.toLower());
    if (key == m.groupOf.cend())
        return false;
    SentGroup &group = m.groups[*key];
    const SentClock::time_point now = SentClock::now();
    // Forced (a start or an opening): still not moments after its last
    // sending, which may not have reached the node's pool yet.
    const std::chrono::milliseconds wait = force ? gap / 12 : gap;
    if (group.sending > 0 || (group.lastTurn && now - *group.lastTurn < wait))
        return false;
    group.lastTurn = now;
    return true;
}

void SentBytes::startSending(const SignedTransaction &tx)
{
    SentMemory &m = sentMemory();
    if (const auto group = m.groups.find(sentGroupKey(tx)); group != m.groups.end())
        ++group->sending;
}

void SentBytes::doneSending(const SignedTransaction &tx)
{
    SentMemory &m = sentMemory();
    if (const auto group = m.groups.find(sentGroupKey(tx)); group != m.groups.end()) {
        group->sending = std::max(0, group->sending - 1);
        group->lastTurn = SentClock::now(); // the next turn a gap from its answer
    }
}

void SentBytes::clear()
{
    sentMemory() = SentMemory();
}

} // namespace eth

#include "core/eth/SentBytes.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <map>
#include <utility>

#include "core/eth/FollowWord.h"
#include "core/eth/MinedNonces.h"
#include "core/eth/Rlp.h"

namespace eth {

namespace {
using SentClock = std::chrono::steady_clock;

struct Member
{
    SignedTransaction tx;
    BigInt gasPrice;
};

struct SentGroup
{
    std::pair<BigInt, QString> account; // (chain id, lower-case sender), written once
    BigInt nonce;
    QList<Member> members; // by gas price, the newest (the highest) last
    std::optional<SentClock::time_point> lastTurn;
    int turns = 0;   // unforced turns since its first sending or its last forced turn
    int sending = 0; // sendings of its members on their way
};

// A send looks up the groups of its own account, never scans the others'.
using AccountGroups = std::map<BigInt, QString>; // nonce -> nonceGroupKey

struct SentMemory
{
    QHash<QString, SentGroup> groups;                              // by nonceGroupKey
    QHash<QString, QString> groupOf;                               // hash (lower case) -> nonceGroupKey
    std::map<std::pair<BigInt, QString>, AccountGroups> byAccount; // (chain id, lower-case sender)
};

SentMemory &sentMemory()
{
    static SentMemory m;
    return m;
}

SentGroup *groupOf(const QString &hash)
{
    SentMemory &m = sentMemory();
    const auto key = m.groupOf.constFind(hash.toLower());
    if (key == m.groupOf.cend())
        return nullptr;
    const auto group = m.groups.find(*key);
    return group == m.groups.end() ? nullptr : &*group;
}

// The gap before the group's next unforced turn: `gap` after its first
// sending (or a forced turn), doubling with each turn since, up to its
// longest.
std::chrono::milliseconds gapAfter(int turns, std::chrono::milliseconds gap)
{
    const std::chrono::milliseconds longest = gap * SentBytes::kLongestGapFactor;
    std::chrono::milliseconds wait = gap;
    for (int turn = 0; turn < turns && wait < longest; ++turn)
        wait *= 2;
    return std::min(wait, longest);
}

// The gas price signed bytes pay (0 when they do not read: remembered bytes
// are signed legacy transactions).
BigInt gasPriceOf(const QByteArray &raw)
{
    try {
        const rlp::Item root = rlp::decode(raw);
        if (root.isList() && root.items().size() > 1)
            return root.items().at(1).toUint();
    } catch (const std::exception &) {
    }
    return 0;
}

bool sameHash(const SignedTransaction &tx, const QString &hash)
{
    return tx.hash.compare(hash, Qt::CaseInsensitive) == 0;
}

const AccountGroups *groupsOf(const BigInt &chainId, const QString &from)
{
    const SentMemory &m = sentMemory();
    const auto found = m.byAccount.find({chainId, from.toLower()});
    return found == m.byAccount.end() ? nullptr : &found->second;
}

// The group `key` goes: its place in its account's index too.
void dropGroup(SentMemory &m, const QString &key)
{
    const auto group = m.groups.constFind(key);
    if (group == m.groups.cend())
        return;
    if (const auto account = m.byAccount.find(group->account); account != m.byAccount.end()) {
        account->second.erase(group->nonce);
        if (account->second.empty())
            m.byAccount.erase(account);
    }
    m.groups.erase(group);
}

// The keys of the groups that send nothing again (SentBytes::sendNothingAgain).
QSet<QString> &silentGroups()
{
    static QSet<QString> keys;
    return keys;
}
} // namespace

QString nonceGroupKey(const BigInt &chainId, const QString &from, const BigInt &nonce)
{
    return QStringLiteral("%1|%2|%3")
        .arg(QString::fromStdString(chainId.str()), from.toLower(), QString::fromStdString(nonce.str()));
}

QString nonceGroupKey(const SignedTransaction &tx)
{
    return nonceGroupKey(tx.chainId, tx.from.toHex(), tx.nonce);
}

bool SentBytes::remember(const SignedTransaction &tx, bool sentNow)
{
    SentMemory &m = sentMemory();
    const QString hash = tx.hash.toLower();
    if (m.groupOf.contains(hash))
        return false;
    const QString from = tx.from.toHex();
    const QString key = nonceGroupKey(tx.chainId, from, tx.nonce);
    // Signed now at a nonce that nothing of the wallet's could have mined:
    // the group starts over with it, the members before it never sent again.
    if (sentNow && silentGroups().remove(key)) {
        QStringList before;
        for (const Member &member : m.groups.value(key).members)
            before << member.tx.hash.toLower();
        for (const QString &member : std::as_const(before))
            m.groupOf.remove(member);
        dropGroup(m, key);
        FollowWords::instance().forget(before);
    }
    SentGroup &group = m.groups[key];
    if (group.members.isEmpty()) {
        group.account = {tx.chainId, from};
        group.nonce = tx.nonce;
        m.byAccount[group.account].emplace(tx.nonce, key);
    }
    // After every member it outbids or matches.
    Member member{tx, gasPriceOf(tx.raw)};
    const auto place = std::find_if(group.members.cbegin(), group.members.cend(),
                                    [&member](const Member &other) { return other.gasPrice > member.gasPrice; });
    group.members.insert(place, std::move(member));
    if (sentNow) {
        group.lastTurn = SentClock::now();
        group.turns = 0;
    }
    m.groupOf.insert(hash, key);
    return true;
}

void SentBytes::forget(const QString &hash)
{
    SentMemory &m = sentMemory();
    const QString key = m.groupOf.take(hash.toLower());
    if (key.isEmpty())
        return;
    SentGroup &group = m.groups[key];
    group.members.removeIf([&hash](const Member &member) { return sameHash(member.tx, hash); });
    if (group.members.isEmpty())
        dropGroup(m, key);
}

void SentBytes::endGroup(const QString &hash)
{
    const QStringList hashes = members(hash);
    if (hashes.isEmpty())
        return;
    SentMemory &m = sentMemory();
    const QString key = m.groupOf.value(hash.toLower());
    silentGroups().remove(key);
    dropGroup(m, key);
    for (const QString &member : hashes)
        m.groupOf.remove(member);
    FollowWords::instance().forget(hashes);
}

std::optional<SignedTransaction> SentBytes::newest(const QString &hash)
{
    const SentGroup *group = groupOf(hash);
    if (!group || group->members.isEmpty() || !sameHash(group->members.last().tx, hash))
        return std::nullopt;
    if (silentGroups().contains(nonceGroupKey(group->members.last().tx)))
        return std::nullopt;
    return group->members.last().tx;
}

std::optional<SignedTransaction> SentBytes::bytesOf(const QString &hash)
{
    if (const SentGroup *group = groupOf(hash))
        for (const Member &member : group->members)
            if (sameHash(member.tx, hash))
                return member.tx;
    return std::nullopt;
}

BigInt SentBytes::lowestFree(const BigInt &chainId, const QString &from, const BigInt &lowest)
{
    BigInt nonce = lowest;
    if (const AccountGroups *groups = groupsOf(chainId, from))
        for (auto held = groups->lower_bound(lowest);
             held != groups->end() && held->first == nonce && !silentGroups().contains(held->second); ++held)
            ++nonce;
    return nonce;
}

std::optional<BigInt> SentBytes::highestGasPrice(const QString &key)
{
    const SentMemory &m = sentMemory();
    const auto group = m.groups.constFind(key);
    if (group == m.groups.cend() || group->members.isEmpty())
        return std::nullopt;
    return group->members.last().gasPrice;
}

QList<SignedTransaction> SentBytes::newestOfAccount(const BigInt &chainId, const QString &from, const BigInt &lowest,
                                                    const BigInt &below)
{
    QList<SignedTransaction> out;
    const AccountGroups *groups = groupsOf(chainId, from);
    if (!groups)
        return out;
    const SentMemory &m = sentMemory();
    for (auto held = groups->lower_bound(lowest); held != groups->end() && held->first < below; ++held)
        if (const auto group = m.groups.constFind(held->second); group != m.groups.cend() && !group->members.isEmpty())
            out << group->members.last().tx;
    return out;
}

std::optional<SignedTransaction> SentBytes::newestOf(const QStringList &hashes)
{
    for (const QString &hash : hashes)
        if (const SentGroup *group = groupOf(hash); group && !group->members.isEmpty())
            return group->members.last().tx;
    return std::nullopt;
}

QStringList SentBytes::members(const QString &hash)
{
    QStringList out;
    if (const SentGroup *group = groupOf(hash))
        for (const Member &member : group->members)
            out << member.tx.hash.toLower();
    return out;
}

bool SentBytes::takeTurn(const QString &hash, bool force, std::chrono::milliseconds gap)
{
    SentGroup *group = groupOf(hash);
    if (!group || group->sending > 0)
        return false;
    const SentClock::time_point now = SentClock::now();
    // Forced (a start or an opening): still not moments after its last
    // sending, which may not have reached the node's pool yet.
    const std::chrono::milliseconds wait = force ? gap / 12 : gapAfter(group->turns, gap);
    if (group->lastTurn && now - *group->lastTurn < wait)
        return false;
    group->lastTurn = now;
    group->turns = force ? 0 : group->turns + 1;
    return true;
}

bool SentBytes::takeTurnNow(const QString &hash)
{
    SentGroup *group = groupOf(hash);
    if (!group || group->sending > 0)
        return false;
    group->lastTurn = SentClock::now();
    group->turns = 0;
    return true;
}

std::optional<std::chrono::steady_clock::time_point> SentBytes::nextTurn(const QString &hash, std::chrono::milliseconds gap)
{
    const SentGroup *group = groupOf(hash);
    if (!group)
        return std::nullopt;
    const SentClock::time_point last = group->lastTurn.value_or(SentClock::now());
    return last + gapAfter(group->turns, gap);
}

void SentBytes::startSending(const SignedTransaction &tx)
{
    SentMemory &m = sentMemory();
    if (const auto group = m.groups.find(nonceGroupKey(tx)); group != m.groups.end())
        ++group->sending;
}

void SentBytes::doneSending(const SignedTransaction &tx)
{
    SentMemory &m = sentMemory();
    if (const auto group = m.groups.find(nonceGroupKey(tx)); group != m.groups.end()) {
        group->sending = std::max(0, group->sending - 1);
        group->lastTurn = SentClock::now(); // the next turn a gap from its answer
    }
}

void SentBytes::clear()
{
    sentMemory() = SentMemory();
    silentGroups().clear();
    MinedNonces::clear(); // a new run: what it saw mined goes too
}

void SentBytes::sendNothingAgain(const QString &key)
{
    silentGroups().insert(key);
}

} // namespace eth

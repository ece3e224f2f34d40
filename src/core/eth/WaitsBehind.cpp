/*
 * Finds what holds a write back: the lowest refused write below its nonce, and the empty nonces
 * below it. Both answers are worked out anew at each call from the kept bytes; what is stored here
 * is the mined counts, in one map that ReadCounts fills and reads. read() must have stored a count
 * for the account before emptyBelow() can report a span.
 */
#include "core/eth/WaitsBehind.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/eth/FollowWord.h"
#include "core/eth/MinedNonces.h"
#include "core/eth/NonceChoice.h"

namespace eth {

std::optional<WaitedBehind> waitedBehind(const NonceGroup &at)
{
    // The walk returns at the first refusal, which is the lowest one as long as the list comes in
    // rising nonce order.
    for (const SignedTransaction &below : SentBytes::newestOfAccount(at.chainId, at.from, BigInt(0), at.nonce)) {
        const std::optional<FollowWord> word = FollowWords::instance().of(below.hash);
        if (word && word->refused())
            return WaitedBehind{below.hash, below.nonce, word->answer};
    }
    return std::nullopt;
}

std::optional<WaitedBehind> waitedBehind(const QString &hash)
{
    const std::optional<SignedTransaction> tx = SentBytes::bytesOf(hash);
    if (!tx)
        return std::nullopt;
    return waitedBehind(NonceGroup{tx->from.toHex(), tx->nonce, tx->chainId});
}

namespace {
// (chain id, lower-case account) -> the mined count a node last answered.
std::map<std::pair<BigInt, QString>, BigInt> &counts()
{
    static std::map<std::pair<BigInt, QString>, BigInt> read;
    return read;
}
} // namespace

void ReadCounts::read(const BigInt &chainId, const QString &from, const BigInt &count)
{
    if (chainId <= 0 || count < 0 || from.isEmpty())
        return;
    const QString account = from.toLower();
    auto [it, added] = counts().try_emplace({chainId, account}, count);
    // A first count is news as much as a changed one; only a repeat of the stored count ends here
    // without waking the screens.
    if (!added && it->second == count)
        return;
    it->second = count;
    // What the screens show of the account's writes may have changed.
    QStringList told;
    for (const SignedTransaction &tx : SentBytes::newestOfAccount(chainId, account, BigInt(0), nonceLimit()))
        told << SentBytes::members(tx.hash);
    // Called after the new count is stored, so a listener that asks of() at once gets the new
    // value.
    FollowWords::instance().touch(told);
}

std::optional<BigInt> ReadCounts::of(const BigInt &chainId, const QString &from)
{
    const auto &read = counts();
    const auto it = read.find({chainId, from.toLower()});
    if (it == read.end())
        return std::nullopt;
    return it->second;
}

void ReadCounts::clear()
{
    counts().clear();
}

QList<NonceSpan> emptyBelow(const NonceGroup &at)
{
    QList<NonceSpan> spans;
    std::optional<BigInt> lowest = ReadCounts::of(at.chainId, at.from);
    if (!lowest)
        return spans;
    if (const std::optional<BigInt> mined = MinedNonces::next(at.chainId, at.from.toLower()))
        lowest = std::max(*lowest, *mined);
    // With a count of 5, held nonces 6 and 8 and at.nonce 10, from goes 5, 7, 9 and the spans are
    // 5 to 5, 7 to 7 and 9 to 9.
    BigInt from = *lowest;
    // Between the groups the account holds (by nonce): a walk over its
    // followed writes, never over the nonces themselves.
    for (const SignedTransaction &held : SentBytes::newestOfAccount(at.chainId, at.from, from, at.nonce)) {
        if (held.nonce > from)
            spans.append(NonceSpan{from, BigInt(held.nonce - 1)});
        from = held.nonce + 1;
    }
    if (from < at.nonce)
        spans.append(NonceSpan{from, BigInt(at.nonce - 1)});
    return spans;
}

QList<NonceSpan> emptyBelow(const QString &hash)
{
    const std::optional<SignedTransaction> tx = SentBytes::bytesOf(hash);
    if (!tx)
        return {};
    return emptyBelow(NonceGroup{tx->from.toHex(), tx->nonce, tx->chainId});
}

} // namespace eth

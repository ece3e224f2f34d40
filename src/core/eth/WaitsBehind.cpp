#include "core/eth/WaitsBehind.h"

#include "core/eth/FollowWord.h"

namespace eth {

std::optional<WaitedBehind> waitedBehind(const NonceGroup &at)
{
    for (const SignedTransaction &below : SentBytes::newestOfAccount(at.chainId, at.from, BigInt(0), at.nonce)) {
        const std::optional<FollowWord> word = FollowWords::instance().of(below.hash);
        if (word && !word->answer.isEmpty())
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

} // namespace eth

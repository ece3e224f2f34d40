#include "core/eth/MinedNonces.h"

#include <map>
#include <utility>

namespace eth {

namespace {
// (chain id, lower-case account) -> the highest nonce seen mined.
std::map<std::pair<BigInt, QString>, BigInt> &highest()
{
    static std::map<std::pair<BigInt, QString>, BigInt> seen;
    return seen;
}
} // namespace

void MinedNonces::saw(const BigInt &chainId, const QString &from, const BigInt &nonce)
{
    if (chainId <= 0 || nonce < 0 || from.isEmpty())
        return;
    auto [it, added] = highest().try_emplace({chainId, from.toLower()}, nonce);
    if (!added && nonce > it->second)
        it->second = nonce;
}

std::optional<BigInt> MinedNonces::next(const BigInt &chainId, const QString &from)
{
    const auto &seen = highest();
    const auto it = seen.find({chainId, from});
    if (it == seen.end())
        return std::nullopt;
    return it->second + 1;
}

void MinedNonces::clear()
{
    highest().clear();
}

} // namespace eth

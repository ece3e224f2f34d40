/*
 * Gives the explaining words for a hash that eth::MinedNonces reports as off-chain.
 */
#include "app/modules/home/detail/OffChainWord.h"

#include "core/eth/MinedNonces.h"

namespace home_detail {

QString offChainWord(const QString &hash)
{
    return eth::MinedNonces::isOffChain(hash) ? kOffChainWord : QString();
}

} // namespace home_detail

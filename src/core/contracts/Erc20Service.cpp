/*
 * Turns a token's raw total supply into whole tokens, dividing by 10^18 without asking the token
 * for its decimals.
 */
#include "core/contracts/Erc20Service.h"

#include "core/eth/Units.h"

namespace {
QCoro::Task<Big> totalSupplyOf(Erc20 erc20)
{
    const BigInt units = co_await erc20.totalSupply();
    // For example, 1500000000000000000 units give 1.5.
    co_return Big(eth::formatUnits(units, 18));
}
} // namespace

// m_erc20 is built from the three members before it, so their declaration order in the class
// matters.
Erc20Service::Erc20Service(eth::JsonRpcClient client, const QString &contractAddress, BigInt chainId)
    : m_client(std::move(client)), m_chainId(std::move(chainId)), m_contractAddress(eth::Address::parse(contractAddress)),
      m_erc20(m_contractAddress, m_client, m_chainId)
{
}

QCoro::Task<Big> Erc20Service::getTotalSupply() const
{
    return totalSupplyOf(m_erc20);
}

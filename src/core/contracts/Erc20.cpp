/*
 * Gives the shared erc20_calls functions an object form: each call passes on the contract built in
 * the constructor, and writes add the stored chain id and the key handed in for that call, which
 * is not kept.
 */
#include "core/contracts/Erc20.h"

#include "core/contracts/Erc20Calls.h"

Erc20::Erc20(eth::Address address, eth::JsonRpcClient client, BigInt chainId)
    : m_contract(abi(), address, std::move(client)), m_chainId(std::move(chainId))
{
}

std::shared_ptr<const ethabi::ContractAbi> Erc20::abi()
{
    // Initialised on the first call, even when several threads arrive together; if loading throws,
    // nothing is stored and the next call tries again.
    static const auto parsed = std::make_shared<const ethabi::ContractAbi>(
        ethabi::ContractAbi::fromFile(QStringLiteral(":/abis/erc20_wrapped.abi.json")));
    return parsed;
}

QCoro::Task<BigInt> Erc20::totalSupply() const
{
    return erc20_calls::totalSupply(m_contract);
}

QCoro::Task<BigInt> Erc20::allowance(eth::Address owner, eth::Address spender) const
{
    return erc20_calls::allowance(m_contract, owner, spender);
}

QCoro::Task<QString> Erc20::approve(eth::Address spender, BigInt value, eth::PrivateKey key,
                                    std::optional<eth::TxRequest> tx) const
{
    // Without a `tx`, a default-constructed request is used.
    return erc20_calls::approve(m_contract, spender, std::move(value), std::move(key), m_chainId,
                                tx.value_or(eth::TxRequest{}));
}

QCoro::Task<QString> Erc20::deposit(eth::PrivateKey key, eth::TxRequest tx) const
{
    return erc20_calls::deposit(m_contract, std::move(key), m_chainId, std::move(tx));
}

QCoro::Task<QString> Erc20::withdraw(BigInt wad, eth::PrivateKey key) const
{
    return erc20_calls::withdraw(m_contract, std::move(wad), std::move(key), m_chainId);
}

#include "core/contracts/Erc20.h"

namespace {
QCoro::Task<BigInt> readInteger(eth::Contract contract, QString function, ethabi::Value::List args)
{
    const ethabi::Value value = co_await contract.readOne(function, std::move(args));
    co_return value.toInteger();
}
} // namespace

Erc20::Erc20(eth::Address address, eth::JsonRpcClient client, std::optional<BigInt> chainId)
    : m_contract(abi(), address, std::move(client), std::move(chainId))
{
}

std::shared_ptr<const ethabi::ContractAbi> Erc20::abi()
{
    static const auto parsed =
        std::make_shared<const ethabi::ContractAbi>(ethabi::ContractAbi::fromFile(QStringLiteral(":/abis/erc20_wrapped.abi.json")));
    return parsed;
}

QCoro::Task<BigInt> Erc20::totalSupply() const
{
    return readInteger(m_contract, QStringLiteral("totalSupply()"), {});
}

QCoro::Task<BigInt> Erc20::allowance(eth::Address owner, eth::Address spender) const
{
    return readInteger(m_contract, QStringLiteral("allowance(address,address)"), {owner.toHex(), spender.toHex()});
}

QCoro::Task<QString> Erc20::approve(eth::Address spender, BigInt value, eth::PrivateKey key,
                                    std::optional<eth::TxRequest> tx) const
{
    return m_contract.write(QStringLiteral("approve(address,uint256)"), {spender.toHex(), value}, std::move(key),
                            tx.value_or(eth::TxRequest{}));
}

QCoro::Task<QString> Erc20::deposit(eth::PrivateKey key, eth::TxRequest tx) const
{
    return m_contract.write(QStringLiteral("deposit()"), {}, std::move(key), std::move(tx));
}

QCoro::Task<QString> Erc20::withdraw(BigInt wad, eth::PrivateKey key) const
{
    return m_contract.write(QStringLiteral("withdraw(uint256)"), {wad}, std::move(key));
}

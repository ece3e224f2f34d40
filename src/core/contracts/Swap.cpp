#include "core/contracts/Swap.h"

namespace {
ethabi::Value pathValue(const std::vector<eth::Address> &path)
{
    ethabi::Value::List list;
    for (const eth::Address &a : path)
        list.emplace_back(a.toHex());
    return ethabi::Value(std::move(list));
}

QCoro::Task<std::vector<BigInt>> readAmounts(eth::Contract contract, QString function, ethabi::Value::List args)
{
    const ethabi::Value answer = co_await contract.readOne(function, std::move(args));
    std::vector<BigInt> amounts;
    for (const ethabi::Value &v : answer.toList())
        amounts.push_back(v.toInteger());
    co_return amounts;
}
} // namespace

Swap::Swap(eth::Address address, eth::JsonRpcClient client, BigInt chainId)
    : m_contract(abi(), address, std::move(client)), m_chainId(std::move(chainId))
{
}

std::shared_ptr<const ethabi::ContractAbi> Swap::abi()
{
    static const auto parsed =
        std::make_shared<const ethabi::ContractAbi>(ethabi::ContractAbi::fromFile(QStringLiteral(":/abis/router.abi.json")));
    return parsed;
}

QCoro::Task<std::vector<BigInt>> Swap::getAmountsOut(BigInt amountIn, std::vector<eth::Address> path) const
{
    return readAmounts(m_contract, QStringLiteral("getAmountsOut(uint256,address[])"), {amountIn, pathValue(path)});
}

QCoro::Task<std::vector<BigInt>> Swap::getAmountsIn(BigInt amountOut, std::vector<eth::Address> path) const
{
    return readAmounts(m_contract, QStringLiteral("getAmountsIn(uint256,address[])"), {amountOut, pathValue(path)});
}

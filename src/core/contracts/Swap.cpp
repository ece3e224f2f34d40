/*
 * Quotes and sends swaps through a router contract. Quotes are reads that answer a list of amounts
 * for a path. The six swap methods differ in function name and leading amounts; sendSwap adds the
 * arguments they share, and writeWithHeadroom settles the gas limit before the write. The object
 * holds the contract and chain id, while the key arrives with each swap and is not kept.
 */
#include "core/contracts/Swap.h"

namespace {
// Packs the addresses into one nested value, so the path counts as a single argument; their order
// is the route.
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
// A swap's gas limit is the node's estimate and a quarter more: a node may
// estimate the gas a swap uses after the refund for storage it clears (the
// wrapped coin's balance of the router goes back to zero), while the swap
// needs the gas before that refund, and a call it makes would run out.
QCoro::Task<QString> writeWithHeadroom(eth::Contract contract, QString function, ethabi::Value::List args,
                                       eth::PrivateKey key, BigInt chainId, eth::TxRequest base)
{
    // A gas limit set by the caller is used as it is, with no estimate and no quarter added.
    if (!base.gasLimit) {
        // `function`, `args` and `base` are moved only in the write below, since both calls need
        // them. The estimate is made for the key's own address with the same request. If it
        // throws, nothing is sent.
        const BigInt estimate = co_await contract.estimateGas(function, args, key.address(), base);
        // Integer division drops the remainder: 200000 becomes 250000, and 100003 becomes 100003 +
        // 25000 = 125003.
        base.gasLimit = BigInt(estimate + estimate / 4);
    }
    co_return co_await contract.write(std::move(function), std::move(args), std::move(key), std::move(chainId),
                                      std::move(base));
}

// The router's swap `function`: its leading `amounts`, then the path, `to` and the deadline.
QCoro::Task<QString> sendSwap(const eth::Contract &contract, const BigInt &chainId, QString function,
                              ethabi::Value::List amounts, const std::vector<eth::Address> &path, const eth::Address &to,
                              BigInt deadline, eth::PrivateKey key, eth::TxRequest base = {})
{
    ethabi::Value::List args = std::move(amounts);
    args.push_back(pathValue(path));
    args.emplace_back(to.toHex());
    // Routers of this kind compare the deadline with the block's time in seconds, so one already
    // past makes the swap revert.
    args.emplace_back(std::move(deadline));
    // sendSwap is not a coroutine, so its reference parameters are done with when it returns; the
    // coroutine has its own copies.
    return writeWithHeadroom(contract, std::move(function), std::move(args), std::move(key), chainId, std::move(base));
}
} // namespace

Swap::Swap(eth::Address address, eth::JsonRpcClient client, BigInt chainId)
    : m_contract(abi(), address, std::move(client)), m_chainId(std::move(chainId))
{
}

std::shared_ptr<const ethabi::ContractAbi> Swap::abi()
{
    static const auto parsed = std::make_shared<const ethabi::ContractAbi>(
        ethabi::ContractAbi::fromFile(QStringLiteral(":/abis/router.abi.json")));
    return parsed;
}

QCoro::Task<std::vector<BigInt>> Swap::getAmountsOut(BigInt amountIn, std::vector<eth::Address> path) const
{
    // A router of the usual kind answers one amount per path entry, so for a path of 3 the first
    // is amountIn and the last is what comes out.
    return readAmounts(m_contract, QStringLiteral("getAmountsOut"), {amountIn, pathValue(path)});
}

QCoro::Task<std::vector<BigInt>> Swap::getAmountsIn(BigInt amountOut, std::vector<eth::Address> path) const
{
    return readAmounts(m_contract, QStringLiteral("getAmountsIn"), {amountOut, pathValue(path)});
}

QCoro::Task<QString> Swap::swapETHForExactTokens(BigInt amountOut, std::vector<eth::Address> path, eth::Address to,
                                                 BigInt deadline, eth::PrivateKey key, eth::TxRequest base) const
{
    // The coin to pay is not an argument: it goes as base.value, while `amountOut` is the exact
    // quantity wanted.
    return sendSwap(m_contract, m_chainId, QStringLiteral("swapETHForExactTokens"), {amountOut}, path, to,
                    std::move(deadline), std::move(key), std::move(base));
}

QCoro::Task<QString> Swap::swapExactETHForTokens(BigInt amountOutMin, std::vector<eth::Address> path, eth::Address to,
                                                 BigInt deadline, eth::PrivateKey key, eth::TxRequest base) const
{
    return sendSwap(m_contract, m_chainId, QStringLiteral("swapExactETHForTokens"), {amountOutMin}, path, to,
                    std::move(deadline), std::move(key), std::move(base));
}

QCoro::Task<QString> Swap::swapExactTokensForETH(BigInt amountIn, BigInt amountOutMin, std::vector<eth::Address> path,
                                                 eth::Address to, BigInt deadline, eth::PrivateKey key) const
{
    // Amount in comes first, then the least accepted out. The router pulls the token from the
    // sender, so its allowance must be in place before the gas estimate, which would otherwise
    // revert.
    return sendSwap(m_contract, m_chainId, QStringLiteral("swapExactTokensForETH"), {amountIn, amountOutMin}, path, to,
                    std::move(deadline), std::move(key));
}

QCoro::Task<QString> Swap::swapExactTokensForTokens(BigInt amountIn, BigInt amountOutMin, std::vector<eth::Address> path,
                                                    eth::Address to, BigInt deadline, eth::PrivateKey key) const
{
    return sendSwap(m_contract, m_chainId, QStringLiteral("swapExactTokensForTokens"), {amountIn, amountOutMin}, path, to,
                    std::move(deadline), std::move(key));
}

QCoro::Task<QString> Swap::swapTokensForExactETH(BigInt amountOut, BigInt amountInMax, std::vector<eth::Address> path,
                                                 eth::Address to, BigInt deadline, eth::PrivateKey key) const
{
    // Here the exact amount out comes first, then the most that may be taken in. Both are BigInt,
    // so exchanging them would still compile.
    return sendSwap(m_contract, m_chainId, QStringLiteral("swapTokensForExactETH"), {amountOut, amountInMax}, path, to,
                    std::move(deadline), std::move(key));
}

QCoro::Task<QString> Swap::swapTokensForExactTokens(BigInt amountOut, BigInt amountInMax, std::vector<eth::Address> path,
                                                    eth::Address to, BigInt deadline, eth::PrivateKey key) const
{
    // Amounts are ordered as in swapTokensForExactETH.
    return sendSwap(m_contract, m_chainId, QStringLiteral("swapTokensForExactTokens"), {amountOut, amountInMax}, path, to,
                    std::move(deadline), std::move(key));
}

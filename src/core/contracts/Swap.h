#pragma once
// Binding of the exchange router (a v2-style router; ABI ":/abis/router.abi.json").
// Functions are picked by name. Failures are thrown to the caller.
#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/common/BigInt.h"
#include "core/eth/Contract.h"

class Swap
{
public:
    // Writes through contract() are signed for `chainId`, the chain of the
    // caller's chain row.
    Swap(eth::Address address, eth::JsonRpcClient client, BigInt chainId);

    // The router ABI, parsed once.
    static std::shared_ptr<const ethabi::ContractAbi> abi();

    const eth::Contract &contract() const { return m_contract; }
    const BigInt &chainId() const { return m_chainId; }

    // The amounts along `path` for `amountIn` of path[0] (element 0 is
    // amountIn itself).
    [[nodiscard]] QCoro::Task<std::vector<BigInt>> getAmountsOut(BigInt amountIn, std::vector<eth::Address> path) const;
    // The amounts along `path` needed to get `amountOut` of its last token
    // (the last element is amountOut itself).
    [[nodiscard]] QCoro::Task<std::vector<BigInt>> getAmountsIn(BigInt amountOut, std::vector<eth::Address> path) const;

    // The six swaps, signed with `key`; each answers the transaction hash.
    // Those that pay the coin send `base.value` with the call.
    [[nodiscard]] QCoro::Task<QString> swapETHForExactTokens(BigInt amountOut, std::vector<eth::Address> path,
                                                             eth::Address to, BigInt deadline, eth::PrivateKey key,
                                                             eth::TxRequest base) const;
    [[nodiscard]] QCoro::Task<QString> swapExactETHForTokens(BigInt amountOutMin, std::vector<eth::Address> path,
                                                             eth::Address to, BigInt deadline, eth::PrivateKey key,
                                                             eth::TxRequest base) const;
    [[nodiscard]] QCoro::Task<QString> swapExactTokensForETH(BigInt amountIn, BigInt amountOutMin,
                                                             std::vector<eth::Address> path, eth::Address to,
                                                             BigInt deadline, eth::PrivateKey key) const;
    [[nodiscard]] QCoro::Task<QString> swapExactTokensForTokens(BigInt amountIn, BigInt amountOutMin,
                                                                std::vector<eth::Address> path, eth::Address to,
                                                                BigInt deadline, eth::PrivateKey key) const;
    [[nodiscard]] QCoro::Task<QString> swapTokensForExactETH(BigInt amountOut, BigInt amountInMax,
                                                             std::vector<eth::Address> path, eth::Address to,
                                                             BigInt deadline, eth::PrivateKey key) const;
    [[nodiscard]] QCoro::Task<QString> swapTokensForExactTokens(BigInt amountOut, BigInt amountInMax,
                                                                std::vector<eth::Address> path, eth::Address to,
                                                                BigInt deadline, eth::PrivateKey key) const;

private:
    eth::Contract m_contract;
    BigInt m_chainId;
};

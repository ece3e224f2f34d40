#pragma once
// Binding of an ERC-20 token that may also wrap the native coin (deposit /
// withdraw), over the built-in ABI ":/abis/erc20_wrapped.abi.json".
// Failures are thrown to the caller (eth::RpcError, ethabi::AbiError,
// eth::FormatError).
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/Contract.h"

class Erc20
{
public:
    // Writes are signed for `chainId`, the chain of the caller's chain row.
    Erc20(eth::Address address, eth::JsonRpcClient client, BigInt chainId);

    // The built-in ABI, parsed once.
    static std::shared_ptr<const ethabi::ContractAbi> abi();

    const eth::Contract &contract() const { return m_contract; }
    const BigInt &chainId() const { return m_chainId; }

    [[nodiscard]] QCoro::Task<BigInt> totalSupply() const;
    [[nodiscard]] QCoro::Task<BigInt> allowance(eth::Address owner, eth::Address spender) const;

    // Signed writes answering the transaction hash. `tx` keeps its value, gas
    // price and nonce; its recipient and data are replaced.
    [[nodiscard]] QCoro::Task<QString> approve(eth::Address spender, BigInt value, eth::PrivateKey key,
                                               std::optional<eth::TxRequest> tx = std::nullopt) const;
    // Wraps tx.value units of the native coin.
    [[nodiscard]] QCoro::Task<QString> deposit(eth::PrivateKey key, eth::TxRequest tx) const;
    // Unwraps `wad` units.
    [[nodiscard]] QCoro::Task<QString> withdraw(BigInt wad, eth::PrivateKey key) const;

private:
    eth::Contract m_contract;
    BigInt m_chainId;
};

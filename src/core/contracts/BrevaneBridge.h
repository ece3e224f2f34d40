#pragma once
// Binding of the bridge contract (ABI ":/abis/bridge.abi.json": the fee read
// and the deposit, chosen by name). Failures are thrown to the caller.
#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>

#include "core/common/BigInt.h"
#include "core/eth/Contract.h"

class Brevane_bridge
{
public:
    // Writes are signed for `chainId`, the chain of the caller's chain row.
    Brevane_bridge(eth::Address address, eth::JsonRpcClient client, BigInt chainId);

    static std::shared_ptr<const ethabi::ContractAbi> abi();

    const eth::Contract &contract() const { return m_contract; }

    // `_fee`: what a deposit must pay, in wei.
    [[nodiscard]] QCoro::Task<BigInt> fee() const;
    // `deposit(uint8,bytes32,bytes)`, paying `tx.value`; the hash. The
    // transaction's gas price, nonce and limit come from the node unless `tx`
    // gives them.
    [[nodiscard]] QCoro::Task<QString> deposit(BigInt destinationId, QByteArray resourceId, QByteArray data,
                                               eth::PrivateKey key, eth::TxRequest tx) const;

private:
    eth::Contract m_contract;
    BigInt m_chainId;
};

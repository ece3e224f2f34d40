/*
 * Reaches the bridge contract through eth::Contract: fee() reads one integer, and deposit() passes
 * its arguments in ABI order together with the key and the stored chain id. The parsed ABI is
 * shared between instances.
 */
#include "core/contracts/BrevaneBridge.h"

namespace {
// The contract is taken by value, so the coroutine keeps its own copy while the read is suspended,
// even if the binding goes away.
QCoro::Task<BigInt> readFee(eth::Contract contract)
{
    const ethabi::Value answer = co_await contract.readOne(QStringLiteral("_fee"), {});
    co_return answer.toInteger();
}
} // namespace

Brevane_bridge::Brevane_bridge(eth::Address address, eth::JsonRpcClient client, BigInt chainId)
    : m_contract(abi(), address, std::move(client)), m_chainId(std::move(chainId))
{
}

std::shared_ptr<const ethabi::ContractAbi> Brevane_bridge::abi()
{
    static const auto parsed = std::make_shared<const ethabi::ContractAbi>(
        ethabi::ContractAbi::fromFile(QStringLiteral(":/abis/bridge.abi.json")));
    return parsed;
}

QCoro::Task<BigInt> Brevane_bridge::fee() const
{
    return readFee(m_contract);
}

QCoro::Task<QString> Brevane_bridge::deposit(BigInt destinationId, QByteArray resourceId, QByteArray data,
                                             eth::PrivateKey key, eth::TxRequest tx) const
{
    return m_contract.write(QStringLiteral("deposit"), {destinationId, resourceId, data}, std::move(key), m_chainId,
                            std::move(tx));
}

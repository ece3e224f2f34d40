#pragma once
// A deployed contract: its ABI, address and JSON-RPC client. Functions are picked by name, or by signature when a
// name is overloaded, and encoded and decoded by the ABI codec. Every
// per-contract binding is a thin typed wrapper over this type.
#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/abi/ContractAbi.h"
#include "core/common/BigInt.h"
#include "core/eth/Address.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/TxSender.h"

namespace eth {

// The gas of a call and the price it was estimated at; fee() is in chain units.
struct GasEstimate
{
    BigInt gas = 0;
    BigInt gasPrice = 0;
    BigInt fee() const { return gas * gasPrice; }
};

// One read of Contract::readEach: a function and its arguments; and what it
// answered: the function's outputs, or the text of this read's failure.
struct ContractRead
{
    QString function;
    ethabi::Value::List args;
};
struct ReadAnswer
{
    std::optional<ethabi::Value::List> values;
    QString error;
};

// Cheap to copy (the ABI is shared). The asynchronous members copy what they
// need, so a task may outlive the Contract it was started from.
class Contract
{
public:
    Contract(ethabi::ContractAbi abi, Address address, JsonRpcClient client);
    Contract(std::shared_ptr<const ethabi::ContractAbi> abi, Address address, JsonRpcClient client);

    const ethabi::ContractAbi &abi() const { return *m_abi; }
    const Address &address() const { return m_address; }
    const JsonRpcClient &client() const { return m_client; }

    // Selector and arguments of a call. Throws ethabi::AbiError for an unknown
    // function or arguments that do not fit its inputs (a negative amount, a
    // uint256 above 2^256-1, a malformed address).
    QByteArray encode(const QString &function, const ethabi::Value::List &args) const;

    // "eth_call" [{to, data} (and from when given), "latest"], decoded with
    // the function's outputs. Throws AbiError (before any request for a bad
    // call; for an answer that does not decode, e.g. "0x" from an address
    // without code) and RpcError (a revert comes back as a node error).
    [[nodiscard]] QCoro::Task<ethabi::Value::List> read(QString function, ethabi::Value::List args,
                                                        std::optional<Address> from = std::nullopt) const;
    // read() of a function with at least one output: the first one.
    [[nodiscard]] QCoro::Task<ethabi::Value> readOne(QString function, ethabi::Value::List args,
                                                     std::optional<Address> from = std::nullopt) const;

    // read() of each of the reads that `make` gives, as one JSON-RPC batch
    // (JsonRpcClient::batch): the answers in order, a failed read failing
    // alone. The reads are made and encoded, and the answers decoded, on the
    // work pool (a batch is hundreds of them). Throws AbiError (before any
    // request) for an unknown function or arguments that do not fit.
    [[nodiscard]] QCoro::Task<QList<ReadAnswer>> readEach(std::function<QList<ContractRead>()> make) const;

    // "eth_estimateGas" with {from, to: the contract, data} and, when
    // `base` gives them, its value (when not 0) and gas price; read by
    // eth::estimateGas (one above the block gas limit throws).
    [[nodiscard]] QCoro::Task<BigInt> estimateGas(QString function, ethabi::Value::List args, Address from,
                                                  TxRequest base = {}) const;
    // The gas price (base's, else "eth_gasPrice") and then estimateGas().
    [[nodiscard]] QCoro::Task<GasEstimate> estimateFee(QString function, ethabi::Value::List args, Address from,
                                                       TxRequest base = {}) const;

    // A signed call through TxSender: `base` with its recipient set to the
    // contract and its data to the encoded call; its value, gas price, nonce
    // and gas limit are kept, missing ones are asked of the node. Signed for
    // `chainId`, the chain of the caller's chain row (TxSender::send checks
    // the node against it). Answers the hash.
    [[nodiscard]] QCoro::Task<QString> write(QString function, ethabi::Value::List args, PrivateKey key, BigInt chainId,
                                             TxRequest base = {}) const;

private:
    std::shared_ptr<const ethabi::ContractAbi> m_abi;
    Address m_address;
    JsonRpcClient m_client;
};

} // namespace eth

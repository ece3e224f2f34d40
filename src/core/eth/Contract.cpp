/*
 * Turns a contract's ABI functions into JSON-RPC requests and turns the answers back into ABI
 * values, gas figures or a transaction hash. The members hand their arguments, and copies of what
 * they need from the contract, to free coroutines that take everything by value and do the work.
 * Each path encodes the call before its first request, so a call that does not fit the ABI costs
 * no round trip. Batched reads leave the calling thread twice, once to build and encode the calls
 * and once to decode the answers.
 */
#include "core/eth/Contract.h"

#include <QJsonObject>

#include "core/abi/AbiError.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/eth/EstimateGas.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"

namespace eth {

namespace {
QCoro::Task<ethabi::Value::List> readOn(Contract contract, QString function, ethabi::Value::List args,
                                        std::optional<Address> from)
{
    // A reference into the ABI, used again after the co_await: it stays valid because `contract`
    // is a by-value parameter, kept in the coroutine's frame with its share of the ABI.
    const ethabi::Function &fn = contract.abi().function(function);
    QJsonObject call{{QStringLiteral("to"), contract.address().toHex()},
                     {QStringLiteral("data"), toHex(fn.encodeCall(args))}};
    // Without it the node picks the caller itself, so a function whose result depends on
    // msg.sender needs `from`.
    if (from)
        call.insert(QStringLiteral("from"), from->toHex());
    // (Built before the co_await: GCC mishandles initializer lists that span a suspension.)
    const QJsonArray params{call, QStringLiteral("latest")};
    const QJsonValue answer = co_await contract.client().call(QStringLiteral("eth_call"), params);
    if (!answer.isString())
        throw RpcError::malformed(QStringLiteral("eth_call answered no data"));
    // Only text that is no hex is turned into a malformed answer here. Bytes that do not fit the
    // function's outputs are left to decodeOutput, whose own error goes out unchanged.
    QByteArray data;
    try {
        data = fromHex(answer.toString());
    } catch (const FormatError &) {
        throw RpcError::malformed(QStringLiteral("eth_call answered no data"));
    }
    co_return fn.decodeOutput(data);
}

QCoro::Task<QList<ReadAnswer>> readEachOn(std::shared_ptr<const ethabi::ContractAbi> abi, QString to, JsonRpcClient client,
                                          std::function<QList<ContractRead>()> make)
{
    // Runs on a work-pool thread, `make` included, so whatever `make` captures must be usable from
    // there. The lambda holds its own share of the ABI. One read that cannot be encoded fails the
    // whole batch, as nothing has been sent yet.
    auto encode = [abi, to, make = std::move(make)] {
        QList<ContractRead> reads = make();
        QList<RpcCall> calls;
        calls.reserve(reads.size());
        for (const ContractRead &read : reads) {
            const QJsonObject call{{QStringLiteral("to"), to},
                                   {QStringLiteral("data"), toHex(abi->function(read.function).encodeCall(read.args))}};
            calls.append(RpcCall{QStringLiteral("eth_call"), QJsonArray{call, QStringLiteral("latest")}});
        }
        // The reads travel on beside their calls, in the same order: an answer does not say which
        // function it belongs to, and decoding needs the name.
        return std::pair{std::move(reads), std::move(calls)};
    };
    std::pair<QList<ContractRead>, QList<RpcCall>> encoded = co_await async::offThread(std::move(encode));
    QList<RpcAnswer> answers = co_await client.batch(std::move(encoded.second));
    auto decode = [abi, reads = std::move(encoded.first), answers = std::move(answers)] {
        QList<ReadAnswer> out;
        out.reserve(answers.size());
        // Answer i is decoded with the function of read i, which relies on the batch answering in
        // call order. Each pass appends exactly one entry, so the positions hold for the caller
        // too: with three reads whose second reverts, entries 0 and 2 carry values and entry 1 an
        // error text.
        for (qsizetype i = 0; i < answers.size(); ++i) {
            const RpcAnswer &answer = answers.at(i);
            if (answer.error) {
                out.append(ReadAnswer{std::nullopt, errorText(*answer.error)});
                continue;
            }
            // Caught inside the loop, so that an answer that does not decode costs only its own
            // entry and not the ones after it.
            try {
                if (!answer.result.isString())
                    throw RpcError::malformed(QStringLiteral("eth_call answered no data"));
                QByteArray data;
                try {
                    data = fromHex(answer.result.toString());
                } catch (const FormatError &) {
                    throw RpcError::malformed(QStringLiteral("eth_call answered no data"));
                }
                out.append(ReadAnswer{abi->function(reads.at(i).function).decodeOutput(data), {}});
            } catch (const std::exception &error) {
                out.append(ReadAnswer{std::nullopt, errorText(error)});
            }
        }
        return out;
    };
    co_return co_await async::offThread(std::move(decode));
}

QCoro::Task<ethabi::Value> readOneOn(Contract contract, QString function, ethabi::Value::List args,
                                     std::optional<Address> from)
{
    // Checked before the request, so a function without outputs asks nothing of the node and
    // front() below is not taken from an empty list.
    if (contract.abi().function(function).outputs.empty())
        throw ethabi::AbiError(function + QStringLiteral(" has no output to read"));
    ethabi::Value::List values = co_await readOn(contract, function, std::move(args), from);
    co_return std::move(values.front());
}

// Of `base` only the value and the gas price reach the node; a nonce, gas limit, recipient or data
// set there plays no part in the estimate.
QCoro::Task<BigInt> estimateGasOn(Contract contract, QString function, ethabi::Value::List args, Address from,
                                  TxRequest base)
{
    QJsonObject call{{QStringLiteral("from"), from.toHex()},
                     {QStringLiteral("to"), contract.address().toHex()},
                     {QStringLiteral("data"), toHex(contract.encode(function, args))}};
    if (base.value != 0)
        call.insert(QStringLiteral("value"), toQuantity(base.value));
    if (base.gasPrice)
        call.insert(QStringLiteral("gasPrice"), toQuantity(*base.gasPrice));
    co_return co_await estimateGas(contract.client(), call);
}

QCoro::Task<GasEstimate> estimateFeeOn(Contract contract, QString function, ethabi::Value::List args, Address from,
                                       TxRequest base)
{
    contract.encode(function, args); // a bad call fails before any request
    GasEstimate out;
    // A price asked of the node goes only into the result, not into `base`, so the estimate that
    // follows carries a gas price only when the caller gave one. For example, 50000 gas at a price
    // of 2000000000 makes a fee() of 100000000000000.
    if (base.gasPrice)
        out.gasPrice = *base.gasPrice;
    else
        out.gasPrice = co_await contract.client().callQuantity(QStringLiteral("eth_gasPrice"));
    out.gas = co_await estimateGasOn(contract, std::move(function), std::move(args), from, std::move(base));
    co_return out;
}

QCoro::Task<QString> writeOn(Contract contract, QString function, ethabi::Value::List args, PrivateKey key, BigInt chainId,
                             TxRequest base)
{
    base.to = contract.address();
    // Encoding throws for a bad call before TxSender is reached, so nothing is asked, signed or
    // sent.
    base.data = contract.encode(function, args);
    co_return co_await TxSender::send(contract.client(), key, std::move(chainId), std::move(base));
}
} // namespace

Contract::Contract(ethabi::ContractAbi abi, Address address, JsonRpcClient client)
    : Contract(std::make_shared<const ethabi::ContractAbi>(std::move(abi)), address, std::move(client))
{
}

// Lets several contracts share one ABI object. `abi` must not be null: abi() and encode()
// dereference it unchecked.
Contract::Contract(std::shared_ptr<const ethabi::ContractAbi> abi, Address address, JsonRpcClient client)
    : m_abi(std::move(abi)), m_address(address), m_client(std::move(client))
{
}

QByteArray Contract::encode(const QString &function, const ethabi::Value::List &args) const
{
    return m_abi->function(function).encodeCall(args);
}

// Not a coroutine itself: `*this` is copied into readOn's parameters. A member coroutine would
// keep only the `this` pointer, which dangles once the Contract is gone while the answer is
// awaited.
QCoro::Task<ethabi::Value::List> Contract::read(QString function, ethabi::Value::List args,
                                                std::optional<Address> from) const
{
    return readOn(*this, std::move(function), std::move(args), from);
}

QCoro::Task<QList<ReadAnswer>> Contract::readEach(std::function<QList<ContractRead>()> make) const
{
    return readEachOn(m_abi, m_address.toHex(), m_client, std::move(make));
}

QCoro::Task<ethabi::Value> Contract::readOne(QString function, ethabi::Value::List args, std::optional<Address> from) const
{
    return readOneOn(*this, std::move(function), std::move(args), from);
}

QCoro::Task<BigInt> Contract::estimateGas(QString function, ethabi::Value::List args, Address from, TxRequest base) const
{
    return estimateGasOn(*this, std::move(function), std::move(args), from, std::move(base));
}

QCoro::Task<GasEstimate> Contract::estimateFee(QString function, ethabi::Value::List args, Address from,
                                               TxRequest base) const
{
    return estimateFeeOn(*this, std::move(function), std::move(args), from, std::move(base));
}

QCoro::Task<QString> Contract::write(QString function, ethabi::Value::List args, PrivateKey key, BigInt chainId,
                                     TxRequest base) const
{
    return writeOn(*this, std::move(function), std::move(args), std::move(key), std::move(chainId), std::move(base));
}

} // namespace eth

/*
 * Turns the Deposit logs of several bridges into one list of history entries for an address.
 * depositsOf asks depositsOn for each bridge in turn, joins the results and sorts them by block
 * time. Each deposit travels as a Found, which carries the sort keys next to the finished entry.
 * Nothing is cached between calls except the parsed ABI, so every request reads the logs again
 * from block 0.
 */
#include "support/LocalBridgeHistory.h"

#include <QJsonObject>
#include <QUrl>

#include <algorithm>

#include "core/abi/ContractAbi.h"
#include "core/eth/Address.h"
#include "core/eth/Hex.h"
#include "core/eth/JsonRpcClient.h"
#include "core/utils/HeldAmount.h"
#include "support/Contracts.h"
#include "support/LocalBridge.h"

namespace testing_support {

namespace {

// The ABI is static because the returned event is a reference into it and has to outlive the call.
const ethabi::Event &depositEvent()
{
    static const ethabi::ContractAbi abi = ethabi::ContractAbi::fromJson(contractArtifact(QStringLiteral("TestBridge")).abi);
    return abi.event(QStringLiteral("Deposit"));
}

struct Found
{
    qint64 timeMs = 0;
    // The block number times 100000 plus the log index: block 12, log 3 gives 1200003. This holds
    // as long as a log index stays below 100000.
    qint64 order = 0; // block and log index: deposits of one second stay in order
    QJsonObject entry;
};

// Both parameters are taken by value, since the coroutine still needs them after it has been
// suspended and the caller's arguments may be gone by then.
QCoro::Task<QList<Found>> depositsOn(LocalBridgeHistory::Bridge bridge, QString address)
{
    const eth::JsonRpcClient client{QUrl(bridge.rpcUrl)};
    const ethabi::Event &event = depositEvent();
    QJsonArray topics;
    // The address becomes part of the topics, so the node does the filtering and deposits of other
    // accounts are not sent.
    for (const QByteArray &topic : event.topics({eth::Address::parse(address).toHex()}))
        topics.append(eth::toHex(topic));
    const QJsonObject filter{{QStringLiteral("address"), bridge.bridge},
                             {QStringLiteral("fromBlock"), QStringLiteral("0x0")},
                             {QStringLiteral("toBlock"), QStringLiteral("latest")},
                             {QStringLiteral("topics"), topics}};
    const QJsonArray params{filter};
    const QJsonValue logs = co_await client.call(QStringLiteral("eth_getLogs"), params);
    QList<Found> found;
    for (const QJsonValue &item : logs.toArray()) {
        const QJsonObject log = item.toObject();
        const ethabi::Value::List values = event.decodeLog(ethabi::Log::fromJson(log));
        // destinationDomainID, resourceID, depositNonce, user, data, handlerResponse;
        // the data begins with the amount.
        const BigInt amount = eth::fromQuantity(eth::toHex(values.at(4).toBytes().left(32)));
        // A log does not supply the time used here, so its block is fetched as well; `false` asks
        // for transaction hashes instead of whole transactions.
        const QJsonArray blockParams{log.value(QLatin1String("blockNumber")), false};
        const QJsonValue block = co_await client.call(QStringLiteral("eth_getBlockByNumber"), blockParams);
        Found f;
        // Block timestamps are in seconds and the entries use milliseconds: 1765000000 becomes
        // 1765000000000.
        f.timeMs = qint64(eth::fromQuantity(block.toObject().value(QLatin1String("timestamp")).toString())) * 1000;
        f.order = qint64(eth::fromQuantity(log.value(QLatin1String("blockNumber")).toString())) * 100000
                  + qint64(eth::fromQuantity(log.value(QLatin1String("logIndex")).toString()));
        f.entry = LocalBridge::historyEntry(1, bridge.domain, int(values.at(0).toInteger()),
                                            eth::toHex(values.at(1).toBytes()), held_amount::exactText(amount, 18),
                                            log.value(QLatin1String("transactionHash")).toString(), QStringLiteral("null"),
                                            f.timeMs);
        found.append(f);
    }
    co_return found;
}

} // namespace

QCoro::Task<QJsonArray> LocalBridgeHistory::depositsOf(QString address) const
{
    QList<Found> all;
    // m_bridges is read across suspensions, so this object must live until the task ends. If one
    // bridge cannot be read, the exception ends the whole call and no partial list is returned.
    for (const Bridge &bridge : m_bridges)
        all += co_await depositsOn(bridge, address);
    // Later times come first, and within the same second the higher order does: logs 1200003 and
    // 1200004 of one block come out as 1200004, 1200003. Entries equal in both keep the order in
    // which the bridges were read.
    std::stable_sort(all.begin(), all.end(), [](const Found &a, const Found &b) {
        return a.timeMs != b.timeMs ? a.timeMs > b.timeMs : a.order > b.order;
    });
    QJsonArray entries;
    for (const Found &f : all)
        entries.append(f.entry);
    co_return entries;
}

} // namespace testing_support

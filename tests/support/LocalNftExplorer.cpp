/*
 * Answers an explorer request for one NFT's transfer history from the transactions held in a
 * ChainIndex. The path is matched first and yields the contract and token id; the logs of each
 * transaction are then filtered by those two and by the Transfer signature, and each hit becomes
 * one JSON item. Apart from the tables built on first use nothing is kept, so each request scans
 * the index again and sees what has been mined since.
 */
#include "support/LocalNftExplorer.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

#include "core/abi/ContractAbi.h"
#include "core/eth/Address.h"
#include "core/eth/Hex.h"
#include "support/Contracts.h"

namespace testing_support {

namespace {

// Function names by selector, of the contracts that move NFTs here.
QString methodOf(const QString &input)
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> out;
        for (const char *contract : {"MembershipNft", "NftMarketplace"}) {
            const auto abi = ethabi::ContractAbi::fromJson(contractArtifact(QString::fromLatin1(contract)).abi);
            for (const ethabi::Function &f : abi.functions())
                out.insert(eth::toHex(f.selector()), f.name);
        }
        return out;
    }();
    // "0x" and eight hex digits are the four-byte selector, in lower case to match the table's
    // keys. Shorter input, such as the bare "0x" of a plain coin transfer, comes back as it is.
    const QString selector = input.left(10).toLower();
    return names.value(selector, selector);
}

QString topicAddress(const QJsonValue &topic)
{
    // An indexed address is padded on the left to 32 bytes, so its 20 bytes are the last 40 of the
    // 64 hex digits.
    return QStringLiteral("0x") + topic.toString().right(40).toLower();
}

QJsonValue partyObject(const QString &address)
{
    // ERC-721 uses the zero address as sender of a mint and as receiver of a burn; neither is a
    // real party, so the answer has null there.
    if (address == QLatin1String("0x0000000000000000000000000000000000000000"))
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("hash"), eth::Address::parse(address).toChecksumHex()}};
}

} // namespace

std::optional<HttpFake::Reply> nftInstanceTransfers(const ChainIndex &index, const QString &path)
{
    // Anchored at both ends, so longer paths fall through to other handlers. The id must be
    // decimal; the address may be in either case and is lowered below for comparing.
    static const QRegularExpression shape(
        QStringLiteral("^/api/v2/tokens/(0x[0-9a-fA-F]{40})/instances/([0-9]+)/transfers$"));
    const auto match = shape.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    const QString contract = match.captured(1).toLower();
    // Token ids are 256-bit numbers, too wide for a built-in integer.
    const BigInt tokenId(match.captured(2).toStdString());
    // The topic is the hash of the event's signature, which is the same for every ERC-721
    // contract, so this ABI serves whichever contract the path names.
    static const QString transferTopic = eth::toHex(
        ethabi::ContractAbi::fromJson(contractArtifact(QStringLiteral("MembershipNft")).abi)
            .event(QStringLiteral("Transfer"))
            .topic0());

    QJsonArray items;
    const QList<ChainIndex::Transaction> all = index.transactions();
    // Walked from the back to put the newest transaction first.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        const QJsonArray logs = it->receipt.value(QLatin1String("logs")).toArray();
        for (const QJsonValue &value : logs) {
            const QJsonObject log = value.toObject();
            const QJsonArray topics = log.value(QLatin1String("topics")).toArray();
            // ERC-20 Transfer logs share this first topic but index only the two addresses, giving
            // three topics. The size check drops them, and it must stand before the reads of
            // topics 0 and 3.
            if (log.value(QLatin1String("address")).toString().toLower() != contract || topics.size() != 4
                || topics.at(0).toString().toLower() != transferTopic
                || eth::fromQuantity(topics.at(3).toString()) != tokenId)
                continue;
            const QString from = topicAddress(topics.at(1));
            const bool minted = from == QLatin1String("0x0000000000000000000000000000000000000000");
            // The timestamp pattern prints milliseconds and then three literal zeros to reach
            // microseconds: second 5 ends in "05.000000Z". A burn counts as "token_transfer",
            // since only the sender decides the type.
            items.append(QJsonObject{
                {QStringLiteral("tx_hash"), it->tx.value(QLatin1String("hash")).toString().toLower()},
                {QStringLiteral("method"), methodOf(it->tx.value(QLatin1String("input")).toString())},
                {QStringLiteral("timestamp"), QDateTime::fromSecsSinceEpoch(it->timestamp, QTimeZone::utc())
                                                  .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'000Z'"))},
                {QStringLiteral("from"), partyObject(from)},
                {QStringLiteral("to"), partyObject(topicAddress(topics.at(2)))},
                {QStringLiteral("log_index"), int(eth::fromQuantity(log.value(QLatin1String("logIndex")).toString()))},
                {QStringLiteral("token"),
                 QJsonObject{{QStringLiteral("address"), eth::Address::parse(contract).toChecksumHex()},
                             {QStringLiteral("type"), QStringLiteral("ERC-721")}}},
                {QStringLiteral("total"), QJsonObject{{QStringLiteral("token_id"), match.captured(2)},
                                                      {QStringLiteral("decimals"), QJsonValue::Null},
                                                      {QStringLiteral("value"), QStringLiteral("1")}}},
                {QStringLiteral("type"), minted ? QStringLiteral("token_minting") : QStringLiteral("token_transfer")},
            });
        }
    }
    // A token without transfers gets an empty list, not nullopt, which is kept for paths of
    // another shape. The null page parameters say that everything is on this one page.
    return HttpFake::Reply::json(
        QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("next_page_params"), QJsonValue::Null}});
}

} // namespace testing_support

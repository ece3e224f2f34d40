/*
 * Turns raw JSON logs into typed NFT records and formats wei prices for display. Both fromLog
 * methods hand their event and its cached signature topic to one shared helper, which refuses a
 * log that does not match before the ABI decoder sees it; the records are then filled by input
 * position. A log that fails these checks or the decoding ends as an empty optional.
 */
#include "core/nft/NftRecords.h"

#include <QJsonArray>

#include <exception>

#include "core/abi/AbiEntries.h"
#include "core/contracts/NftDao.h"
#include "core/contracts/NftMarketplace.h"
#include "core/eth/Hex.h"
#include "core/eth/Units.h"
#include "core/net/JsonParse.h"

namespace {
// The inputs of `event`, all three indexed, from the log's four topics: the
// first its signature. The data is not read: its length is compared as
// stored, and an oversized one refuses the log unread.
std::optional<ethabi::Value::List> decoded(const ethabi::Event &event, const QByteArray &topic0, const QJsonObject &json)
{
    const qint64 dataBytes = net::stringMemberBytes(json, QLatin1String("data"));
    if (dataBytes < 0 || dataBytes > kMaxEventDataChars)
        return std::nullopt;
    // A missing or non-array member reads as an empty array, so it fails the count below.
    const QJsonArray topics = json.value(QLatin1String("topics")).toArray();
    if (topics.size() != 4)
        return std::nullopt;
    try {
        ethabi::Log log;
        for (const QJsonValue &topic : topics) {
            const QString text = topic.toString();
            if (text.size() != 66) // "0x" and 32 bytes
                return std::nullopt;
            log.topics.append(eth::fromHex(text));
        }
        // Compared before decoding, so another event's log that also has four topics is turned
        // away here.
        if (log.topics.at(0) != topic0)
            return std::nullopt;
        return event.decodeLog(log);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

const ethabi::Event &transferEvent()
{
    static const ethabi::Event event = NftDao::abi()->event(QStringLiteral("Transfer"));
    return event;
}

const ethabi::Event &newListingEvent()
{
    static const ethabi::Event event = NftMarketplace::abi()->event(QStringLiteral("NewListing"));
    return event;
}
} // namespace

std::optional<Transfer> Transfer::fromLog(const QJsonObject &log)
{
    static const QByteArray topic0 = transferEvent().topic0();
    const auto values = decoded(transferEvent(), topic0, log);
    if (!values)
        return std::nullopt;
    return Transfer{values->at(0).toString().toLower(), values->at(1).toString().toLower(), values->at(2).toInteger()};
}

std::optional<NewListing> NewListing::fromLog(const QJsonObject &log)
{
    static const QByteArray topic0 = newListingEvent().topic0();
    const auto values = decoded(newListingEvent(), topic0, log);
    if (!values)
        return std::nullopt;
    // Positions follow the event's inputs: tokenId, listingId, seller, unlike Transfer, where the
    // id comes last.
    return NewListing{values->at(0).toInteger(), values->at(1).toInteger(), values->at(2).toString().toLower()};
}

QString coinText(const BigInt &wei)
{
    QString text = eth::formatUnits(wei, 18);
    // Zeros are cut only after a decimal point, or "100" would shrink to "1". "2.500" becomes
    // "2.5"; "3.0" loses its zero, then the bare point, and gives "3".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

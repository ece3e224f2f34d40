#include "core/nft/NftRecords.h"

#include <exception>

#include "core/abi/AbiEntries.h"
#include "core/contracts/NftDao.h"
#include "core/contracts/NftMarketplace.h"
#include "core/eth/Units.h"

namespace {
// The event's inputs, when the log is one of it with all three inputs indexed.
std::optional<ethabi::Value::List> decoded(const ethabi::Event &event, const QJsonObject &json)
{
    try {
        const ethabi::Log log = ethabi::Log::fromJson(json);
        if (log.topics.size() != 4 || log.topics.at(0) != event.topic0())
            return std::nullopt;
        return event.decodeLog(log);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}
} // namespace

std::optional<Transfer> Transfer::fromLog(const QJsonObject &log)
{
    const auto values = decoded(NftDao::abi()->event(QStringLiteral("Transfer")), log);
    if (!values)
        return std::nullopt;
    return Transfer{values->at(0).toString().toLower(), values->at(1).toString().toLower(), values->at(2).toInteger()};
}

std::optional<NewListing> NewListing::fromLog(const QJsonObject &log)
{
    const auto values = decoded(NftMarketplace::abi()->event(QStringLiteral("NewListing")), log);
    if (!values)
        return std::nullopt;
    return NewListing{values->at(0).toInteger(), values->at(1).toInteger(), values->at(2).toString().toLower()};
}

QString coinText(const BigInt &wei)
{
    QString text = eth::formatUnits(wei, 18);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

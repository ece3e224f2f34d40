/*
 * Turns untyped JSON answers into small, capped values for the panel and decides by tab which
 * actions and notes it offers. The functions keep no state and touch no widget, so metadata() can
 * run on the work pool while the others are called on demand. Wrong types do not raise errors:
 * they end in an empty list, an empty text or no value. A transfer passes through two steps,
 * transfers() for reading and trxRow() for display.
 */
#include "app/modules/nft/detail/NftDetailRows.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include "core/common/OutsideText.h"
#include "core/net/WebAddress.h"
#include "core/utils/Web3Utils.h"

namespace nft_detail {

QList<TrxItem> transfers(const std::optional<QJsonValue> &answer)
{
    QList<TrxItem> out;
    if (!answer || !answer->isObject())
        return out;
    // A missing or wrongly typed "items" reads as an empty array, so the result is an empty list.
    for (const QJsonValue &item : answer->toObject().value(QStringLiteral("items")).toArray()) {
        if (out.size() >= kMaxTransfers)
            break;
        const QJsonObject o = item.toObject();
        const QJsonValue hash = o.value(QStringLiteral("tx_hash"));
        const QJsonValue method = o.value(QStringLiteral("method"));
        const QJsonValue time = o.value(QStringLiteral("timestamp"));
        // An item that is not an object reads as an empty one and fails here too. The transfers
        // read before it are kept.
        if (!hash.isString() || !method.isString() || !time.isString())
            break;
        out.append(
            TrxItem{hash.toString().left(kMaxText), method.toString().left(kMaxText), time.toString().left(kMaxText)});
    }
    return out;
}

bool namesMetadata(const QString &tokenUri)
{
    // Only the path counts, not the query, and only its last segment: "/meta/7.json" passes,
    // "/a.json/7" does not. The text may stand anywhere in that segment, so "7.json.bak" passes as
    // well.
    const QUrl url(tokenUri);
    return url.isValid() && url.path().section(QLatin1Char('/'), -1).contains(QLatin1String(".json"));
}

bool isFetchable(const QString &tokenUri)
{
    return net::isWebUrl(tokenUri);
}

QList<Action> actions(int tab, const QString &listingId, bool listed)
{
    const bool hasListing = !listingId.isEmpty() && listingId != QLatin1String("0");
    // An owned token the wallet lists is not sent either: its listing would
    // stay live on the marketplace for a token the wallet no longer holds.
    if (tab == 1 && listed)
        return {Action::Rewards};
    // The listed flag plays no part from here on; an unknown tab gets no buttons.
    switch (tab) {
    case 1:
        return {Action::Sell, Action::Send, Action::Rewards};
    case 2:
        return hasListing ? QList<Action>{Action::CancelSell} : QList<Action>{};
    case 3:
        return hasListing ? QList<Action>{Action::Buy} : QList<Action>{};
    default:
        return {};
    }
}

std::optional<QString> listedNote(int tab, bool listed)
{
    if (tab == 1 && listed)
        return kListedNote;
    return std::nullopt;
}

QString valueText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // Numbers, true/false and null in their JSON text form.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // A JSON document holds an array or an object at its top, so the value was wrapped in an array
    // and the two brackets are cut off again: 5 becomes "[5]" and then "5".
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QList<Attribute> attributes(const QJsonValue &list)
{
    QList<Attribute> out;
    for (const QJsonValue &item : list.toArray()) {
        if (out.size() >= kMaxAttributes)
            break;
        // An item that is not an object is not skipped: it still adds an entry and counts towards
        // the cap.
        const QJsonObject o = item.toObject();
        out.append(Attribute{outside_text::bounded(valueText(o.value(QStringLiteral("trait_type")))),
                             outside_text::bounded(valueText(o.value(QStringLiteral("value"))))});
    }
    return out;
}

std::optional<Metadata> metadata(const QJsonValue &answer)
{
    if (!answer.isObject())
        return std::nullopt;
    const QJsonObject object = answer.toObject();
    Metadata m;
    // Tests for the key and not for a usable value, so a name of null counts as present and
    // valueText() gives "null".
    if (object.contains(QLatin1String("name")))
        m.name = outside_text::bounded(valueText(object.value(QLatin1String("name"))), kMaxName);
    if (object.contains(QLatin1String("description")))
        m.description = outside_text::bounded(valueText(object.value(QLatin1String("description"))), kMaxDescription);
    if (object.contains(QLatin1String("attributes")))
        m.attributes = attributes(object.value(QLatin1String("attributes")));
    return m;
}

TrxRow trxRow(int index, const TrxItem &item, const QString &blockExplorerUrl)
{
    TrxRow row;
    row.number = QStringLiteral("Sr. No. ") + QString::number(index + 1);
    // A timestamp that does not parse leaves the date empty; the row is still shown.
    const QDateTime time = QDateTime::fromString(item.timestamp, Qt::ISODateWithMs);
    row.date = time.isValid() ? web3_wallet_backend::Utils::parseTimestamp(time, QStringLiteral("dd MMM yyyy")) : QString();
    row.shortHash = web3_wallet_backend::Utils::shortForm(item.txHash);
    row.method = item.method;
    // transfers() accepts any text as a hash, so its form is checked before it becomes part of an
    // address. The short hash is shown either way.
    if (isTransactionHash(item.txHash) && !blockExplorerUrl.isEmpty())
        row.link = blockExplorerUrl + QStringLiteral("/tx/") + item.txHash;
    return row;
}

} // namespace nft_detail

#include "store/sync/HistoryItems.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

#include "core/decimal/Big.h"
#include "core/decimal/NumberText.h"
#include "core/decimal/OutsideNumber.h"
#include "core/eth/Address.h"
#include "core/eth/Units.h"
#include "core/utils/CUtil.h"
#include "core/utils/Web3Utils.h"
#include "store/TextChecks.h"
#include "store/api/JsonText.h"

namespace history {

namespace {

QJsonObject mapOf(const QJsonValue &value, const QString &what)
{
    if (!value.isObject())
        throw ImportError(what + QStringLiteral(" is not a map"));
    return value.toObject();
}

// The explorer's answer, which must be a map.
QJsonObject answerMap(const std::optional<QJsonValue> &body)
{
    if (!body)
        throw ImportError(QStringLiteral("no answer from the explorer"));
    return mapOf(*body, QStringLiteral("the answer"));
}

QString textOf(const QJsonObject &object, const char *key)
{
    return json_text::of(object.value(QLatin1String(key)));
}

// Wei amounts are read as big integers: a double or a 64-bit integer would
// lose or overflow.
std::optional<BigInt> integerText(const QString &text)
{
    if (!text_checks::isDigits(text, text_checks::kUint256Digits))
        return std::nullopt;
    return BigInt(text.toStdString());
}

BigInt weiOf(const QString &text)
{
    const auto wei = integerText(text);
    if (!wei)
        throw ImportError(QStringLiteral("the amount \"%1\" is not an integer text").arg(text.left(80)));
    return *wei;
}

QString fixed18(double coins)
{
    return Big(coins).toStringAsFixed(18);
}

QString addressOf(const QJsonObject &element, const char *key)
{
    return textOf(mapOf(element.value(QLatin1String(key)), QString::fromLatin1(key)), "hash").toLower();
}

// gas (or gasUsed) x gasPrice in wei, as whole coins with 18 fraction digits.
// Integer texts multiply exactly; anything else takes the loose number
// reading, truncated to whole wei.
QString polygonFee(const QString &gas, const QString &gasPrice)
{
    const auto g = integerText(gas);
    const auto p = integerText(gasPrice);
    BigInt wei;
    if (g && p) {
        wei = *g * *p;
    } else {
        outside_number::check(gas);
        outside_number::check(gasPrice);
        const double product = CUtil::parseDouble(gas) * CUtil::parseDouble(gasPrice);
        if (!std::isfinite(product))
            throw ImportError(QStringLiteral("the fee is not a number"));
        wei = BigInt(std::trunc(product));
    }
    return fixed18(eth::unitsToWholeCoinsDouble(wei));
}

QString secondsToMs(const QString &seconds)
{
    if (!text_checks::isDigits(seconds, 15))
        throw ImportError(QStringLiteral("the time \"%1\" is not a number of seconds").arg(seconds.left(80)));
    return QString::number(seconds.toLongLong() * 1000);
}

} // namespace

QString coinsFromWei(const QString &wei)
{
    return fixed18(eth::unitsToWholeCoinsDouble(weiOf(wei)));
}

QString isoTimeMs(const QString &text)
{
    // Digits past the millisecond are cut here: the parser would round them.
    static const QRegularExpression beyondMs(QStringLiteral("(\\.[0-9]{3})[0-9]+"));
    QString cut = text;
    cut.replace(beyondMs, QStringLiteral("\\1"));
    const QDateTime time = QDateTime::fromString(cut, Qt::ISODateWithMs);
    if (!time.isValid())
        throw ImportError(QStringLiteral("the time \"%1\" is not an ISO 8601 date-time").arg(text.left(80)));
    return QString::number(time.toMSecsSinceEpoch());
}

QJsonArray ownList(const std::optional<QJsonValue> &body)
{
    const QJsonValue items = answerMap(body).value(QLatin1String("items"));
    if (items.isUndefined() || items.isNull())
        return {};
    if (!items.isArray())
        throw ImportError(QStringLiteral("items is not a list"));
    return items.toArray();
}

QJsonArray polygonList(const std::optional<QJsonValue> &body)
{
    const QJsonValue result = answerMap(body).value(QLatin1String("result"));
    return result.isArray() ? result.toArray() : QJsonArray();
}

Item ownCoinItem(const QJsonValue &element)
{
    const QJsonObject o = mapOf(element, QStringLiteral("an item"));
    Item item;
    item.hash = textOf(o, "hash").toLower();
    item.from = addressOf(o, "from");
    // A contract creation has no recipient: it is listed under the created
    // contract, so that one such transaction cannot stop every later import.
    const bool creation = o.value(QLatin1String("to")).isNull() && o.value(QLatin1String("created_contract")).isObject();
    item.to = addressOf(o, creation ? "created_contract" : "to");
    item.value = coinsFromWei(textOf(o, "value"));
    item.fee = coinsFromWei(textOf(mapOf(o.value(QLatin1String("fee")), QStringLiteral("fee")), "value"));
    item.nonce = textOf(o, "nonce");
    item.status = textOf(o, "status") == QLatin1String("ok") ? Status::Confirm : Status::Failed;
    item.createdAT = isoTimeMs(textOf(o, "timestamp"));
    return item;
}

QString ownTokenHash(const QJsonValue &element)
{
    return textOf(mapOf(element, QStringLiteral("an item")), "tx_hash");
}

Item ownTokenItem(const QJsonValue &element, const std::optional<TrxDetail> &detail)
{
    const QJsonObject o = mapOf(element, QStringLiteral("an item"));
    Item item;
    item.hash = textOf(o, "tx_hash").toLower();
    item.from = addressOf(o, "from");
    item.to = addressOf(o, "to");
    item.value = coinsFromWei(textOf(mapOf(o.value(QLatin1String("total")), QStringLiteral("total")), "value"));
    item.fee = detail ? detail->fee : QStringLiteral("0");
    item.nonce = detail ? detail->nonce : QStringLiteral("0");
    item.status = Status::Confirm;
    item.createdAT = isoTimeMs(textOf(o, "timestamp"));
    return item;
}

TrxDetail trxDetail(const std::optional<QJsonValue> &body)
{
    const QJsonObject o = answerMap(body);
    const QJsonValue fee = mapOf(o.value(QLatin1String("fee")), QStringLiteral("fee")).value(QLatin1String("value"));
    const QString wei = fee.isNull() || fee.isUndefined() ? QStringLiteral("0") : json_text::of(fee);
    // The detail's fee is kept as the text of the double, not 18 digits.
    return TrxDetail{doubleText(eth::unitsToWholeCoinsDouble(weiOf(wei))), textOf(o, "nonce")};
}

namespace {
// The members both Polygon lists share; the fee is gas (the limit, on the
// coin list) or gasUsed (on the token list) times gasPrice.
Item polygonItem(const QJsonValue &element, const char *gasMember)
{
    const QJsonObject o = mapOf(element, QStringLiteral("an item"));
    Item item;
    item.hash = textOf(o, "hash").toLower();
    item.from = textOf(o, "from").toLower();
    item.to = textOf(o, "to").toLower();
    item.value = coinsFromWei(textOf(o, "value"));
    item.fee = polygonFee(textOf(o, gasMember), textOf(o, "gasPrice"));
    item.nonce = textOf(o, "nonce");
    item.status = textOf(o, "isError") == QLatin1String("0") ? Status::Confirm : Status::Failed;
    item.createdAT = secondsToMs(textOf(o, "timeStamp"));
    return item;
}
} // namespace

Item polygonCoinItem(const QJsonValue &element)
{
    return polygonItem(element, "gas");
}

Item polygonTokenItem(const QJsonValue &element)
{
    Item item = polygonItem(element, "gasUsed");
    item.status = Status::Confirm; // token transfers are always listed as confirmed
    return item;
}

QString refusal(const Item &item)
{
    if (!isTransactionHash(item.hash))
        return QStringLiteral("the hash is not a transaction hash");
    if (!eth::Address::isValidPrefixedText(item.from))
        return QStringLiteral("the sender is not an address");
    if (!item.to.isEmpty() && !eth::Address::isValidPrefixedText(item.to))
        return QStringLiteral("the recipient is not an address");
    return {};
}

} // namespace history

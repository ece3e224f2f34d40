#include "store/sync/HistoryItems.h"

#include <QDateTime>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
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

QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // A nonce is a JSON number: whole ones below 2^53 print as their integer
    // without the general decimal reading.
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number >= 0 && number < 9007199254740992.0 && number == std::trunc(number) && !std::signbit(number))
            return QString::number(static_cast<qint64>(number));
    }
    return json_text::of(value);
}

QString textOf(const QJsonObject &object, const char *key)
{
    return textOf(object.value(QLatin1String(key)));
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

// Whole coins of a wei text of at most 19 digits: the same double as
// eth::unitsToWholeCoinsDouble gives, without big integers.
constexpr int kSmallWeiDigits = 19;
double smallWeiCoins(const QString &digits)
{
    quint64 wei = 0;
    for (const QChar c : digits)
        wei = wei * 10 + (c.unicode() - u'0');
    constexpr quint64 kScale = 1'000'000'000'000'000'000ULL;
    return static_cast<double>(wei / kScale) + static_cast<double>(wei % kScale) / static_cast<double>(kScale);
}

// Big(coins).toStringAsFixed(18) for a finite coins >= 0 whose shortest
// digits end within 18 fraction digits, which is what nearly every amount
// has; empty when Big must round them.
QString plainFixed18(double coins)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, coins, std::chars_format::scientific);
    const char *const end = res.ptr;
    const char *const e = std::find(static_cast<const char *>(buf), end, 'e');
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
    char digits[20];
    int count = 0;
    for (const char *p = buf; p != e; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    if (exponent - (count - 1) < -18)
        return {};
    // The digit of the power of ten p is digits[exponent - p].
    auto digitAt = [&](int p) {
        const int i = exponent - p;
        return QLatin1Char(i >= 0 && i < count ? digits[i] : '0');
    };
    QString out;
    out.reserve(std::max(exponent, 0) + 20);
    for (int p = std::max(exponent, 0); p >= 0; --p)
        out.append(digitAt(p));
    out.append(QLatin1Char('.'));
    for (int p = -1; p >= -18; --p)
        out.append(digitAt(p));
    return out;
}

QString fixed18(double coins)
{
    QString plain = plainFixed18(coins);
    return plain.isEmpty() ? Big(coins).toStringAsFixed(18) : plain;
}

// The lower-cased "hash" of a member {"hash": ...} named key.
QString addressIn(const QJsonValue &member, const char *key)
{
    return textOf(mapOf(member, QString::fromLatin1(key)), "hash").toLower();
}

QString addressOf(const QJsonObject &element, const char *key)
{
    return addressIn(element.value(QLatin1String(key)), key);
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
    if (text_checks::isDigits(wei, kSmallWeiDigits))
        return fixed18(smallWeiCoins(wei));
    return fixed18(eth::unitsToWholeCoinsDouble(weiOf(wei)));
}

namespace {
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The text with the digits past the millisecond of every fraction cut.
QString cutBeyondMs(const QString &text)
{
    QString cut;
    const qsizetype size = text.size();
    qsizetype copied = 0;
    for (qsizetype i = 0; i + 4 < size; ++i) {
        if (text[i] != u'.' || !isAsciiDigit(text[i + 1]) || !isAsciiDigit(text[i + 2]) || !isAsciiDigit(text[i + 3])
            || !isAsciiDigit(text[i + 4]))
            continue;
        qsizetype end = i + 5;
        while (end < size && isAsciiDigit(text[end]))
            ++end;
        cut.append(QStringView(text).sliced(copied, i + 4 - copied));
        copied = end;
        i = end - 1;
    }
    if (copied == 0)
        return text;
    cut.append(QStringView(text).sliced(copied));
    return cut;
}
} // namespace

QString isoTimeMs(const QString &text)
{
    // Digits past the millisecond are cut here: the parser would round them.
    const QDateTime time = QDateTime::fromString(cutBeyondMs(text), Qt::ISODateWithMs);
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
    const QJsonValue to = o.value(QLatin1String("to"));
    const bool creation = to.isNull() && o.value(QLatin1String("created_contract")).isObject();
    item.to = creation ? addressOf(o, "created_contract") : addressIn(to, "to");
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

/*
 * Turns one JSON element of a token list into a checked TokenListItem, or throws
 * std::invalid_argument. The read goes member by member and stops at the first bad one, so a
 * caller gets either a complete item or an error naming that member. The helpers hold no changing
 * state, only patterns built on first use.
 */
#include "store/sync/TokenListItem.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

#include "core/decimal/OutsideNumber.h"
#include "core/eth/Address.h"
#include "core/utils/CUtil.h"

namespace {

// Being noreturn lets chainIdMember end in this call without a return value.
[[noreturn]] void reject(const char *member, const char *problem)
{
    throw std::invalid_argument(std::string("member ") + member + " " + problem);
}

QString textMember(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        reject(key, "is not a text");
    return v.toString();
}

// A number or numeric text, fraction cut (as CUtil::parseInt reads it);
// missing or null reads 0.
int decimalsMember(const QJsonObject &o)
{
    // Anchored, so the whole trimmed text must match: "18" and "18.0" pass, while "18abc", "-1"
    // and "1e2" do not.
    static const QRegularExpression numeric(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]*)?")));
    const QJsonValue v = o.value(QLatin1String("decimals"));
    if (v.isUndefined() || v.isNull())
        return 0;
    double value = 0;
    if (v.isDouble()) {
        value = v.toDouble();
    } else if (v.isString() && numeric.match(v.toString().trimmed()).hasMatch()) {
        outside_number::check(v.toString());
        value = double(CUtil::parseInt(v.toString()));
    } else {
        reject("decimals", "is not a number");
    }
    // Tested before the fraction is cut: 255.9 gives 255, but 256 and -0.5 are refused. It also
    // keeps the conversion to int within range.
    if (!std::isfinite(value) || value < 0 || value >= 256)
        reject("decimals", "is out of range");
    return int(std::trunc(value));
}

QString chainIdMember(const QJsonObject &o)
{
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[1-9][0-9]{0,15}")));
    const QJsonValue v = o.value(QLatin1String("chainId"));
    if (v.isDouble()) {
        const double id = v.toDouble();
        // Going through qint64 prints plain digits: 1234567 as a double would become
        // "1.23457e+06". A fractional id such as 137.5 falls through to the reject below.
        if (id >= 1 && id < 1e16 && id == std::trunc(id))
            return QString::number(qint64(id));
    } else if (v.isString() && digits.match(v.toString()).hasMatch()) {
        return v.toString();
    }
    reject("chainId", "is not a chain id");
}

} // namespace

TokenListItem TokenListItem::read(const QJsonValue &element)
{
    if (!element.isObject())
        throw std::invalid_argument("the entry is not a map");
    const QJsonObject o = element.toObject();
    TokenListItem item;
    item.name = textMember(o, "name");
    item.symbol = textMember(o, "symbol");
    const QJsonValue logo = o.value(QLatin1String("logoURI"));
    if (logo.isString())
        item.logoURI = logo.toString();
    else if (!logo.isNull() && !logo.isUndefined())
        reject("logoURI", "is not a text");
    item.decimals = decimalsMember(o);
    item.address = textMember(o, "address");
    // The contract goes into RPC calls and explorer URLs later.
    if (!eth::Address::isValidPrefixedText(item.address))
        reject("address", "is not an address");
    item.chainId = chainIdMember(o);
    return item;
}

/*
 * Works out the next price text for a keypad press, and judges prices and receiver addresses. The
 * functions keep no state: the caller passes in the current text and stores what comes back.
 * Numbers that cannot be parsed give false instead of an exception.
 */
#include "app/modules/nft/trade/NftTradeRules.h"

#include "core/decimal/NumberText.h"
#include "core/eth/Units.h"
#include "core/utils/Web3Utils.h"

namespace nft_trade_rules {

QString keyTap(const QString &price, const QString &digit)
{
    // A lone "0" is replaced, so "0" then "5" gives "5", not "05".
    if (price == QLatin1String("0"))
        return digit == QLatin1String("0") ? price : digit;
    // Counts the digits after the point: "1.2345" has 6 - 1 - 1 = 4, so a further digit is
    // dropped.
    const qsizetype point = price.indexOf(u'.');
    if (point >= 0 && price.size() - point - 1 >= 4)
        return price;
    return price + digit;
}

QString dot(const QString &price)
{
    return price.contains(u'.') ? price : price + u'.';
}

QString backspace(const QString &price)
{
    // Removing the last character leaves "0", never an empty price.
    return price.size() <= 1 ? QStringLiteral("0") : price.chopped(1);
}

bool isPositive(const QString &price)
{
    try {
        return Big(price.endsWith(u'.') ? price.chopped(1) : price).gt(Big::zero());
    } catch (const std::exception &) {
        return false;
    }
}

bool fitsUint256(const QString &price)
{
    try {
        return eth::parseEther(price) <= (BigInt(1) << 256) - 1;
    } catch (const std::exception &) {
        return false;
    }
}

QString normalisedReceiver(const QString &text)
{
    if (!addressIsValid(text))
        return {};
    QString address = text.trimmed().toLower();
    if (!address.startsWith(QLatin1String("0x")))
        address.prepend(QStringLiteral("0x"));
    return address;
}

ReceiverCheck checkReceiver(const QString &text, const QString &walletAddress)
{
    // Nothing typed yet is no error, but it is not valid either.
    if (text.isEmpty() || text == QLatin1String(" "))
        return {};
    const QString receiver = normalisedReceiver(text);
    if (receiver.isEmpty())
        return {kNotValid, {}, false};
    if (receiver == walletAddress.trimmed().toLower())
        return {{}, kOwnAddress, false};
    return {{}, {}, true};
}

QString priceHeadline(const Big &price)
{
    return price.toStringAsFixed(4) + QStringLiteral(" BRV");
}

} // namespace nft_trade_rules

#include "app/modules/convert/bridge/BridgeDepositSheet.h"

#include "core/decimal/Big.h"

namespace {

QString orDefault(const QString &text, const char *fallback)
{
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

// The fee with 18 decimals; the text as given when it is no number.
QString eighteenPlaces(const QString &amount)
{
    try {
        return Big(amount).toStringAsFixed(18);
    } catch (const std::exception &) {
        return amount;
    }
}

ui::BalanceCheckSheet::Values sheetValues(const BridgeDepositSheet::Values &values)
{
    const QString ticker = orDefault(values.tokenTicker, "WBRV");
    const QString coin = orDefault(values.coinTicker, "BRV");
    ui::BalanceCheckSheet::Values sheet;
    sheet.title = QStringLiteral("Deposit");
    sheet.amount = values.amount;
    sheet.ticker = ticker;
    sheet.balance = values.balance;
    sheet.coinTicker = coin;
    sheet.rows = {
        {QStringLiteral("Amount"), values.amount, ticker, QStringLiteral("depositAmountRow")},
        {QStringLiteral("Fee"), eighteenPlaces(values.fee), coin, QStringLiteral("depositFeeRow")},
        {QStringLiteral("Bridge Fee"), eighteenPlaces(values.bridgeFee), coin, QStringLiteral("depositBridgeFeeRow")},
        {QStringLiteral("Total"), eighteenPlaces(values.total), coin, QStringLiteral("depositTotalRow")},
    };
    sheet.covered = values.enough;
    sheet.warning = QStringLiteral("You don't have sufficient ") + coin + QStringLiteral(" for network fee");
    sheet.buttonText = QStringLiteral("Start Transfer");
    sheet.sheetName = QStringLiteral("bridgeDepositSheet");
    sheet.headlineName = QStringLiteral("depositAmount");
    sheet.balanceName = QStringLiteral("depositBalance");
    sheet.warningName = QStringLiteral("depositWarning");
    sheet.buttonName = QStringLiteral("depositStartButton");
    return sheet;
}

} // namespace

BridgeDepositSheet::BridgeDepositSheet(const Values &values, std::function<void()> onStart, QWidget *parent)
    : ui::BalanceCheckSheet(sheetValues(values), std::move(onStart), parent)
{
}

/*
 * Maps the deposit's values onto the shared balance check sheet: texts, card rows, button and the
 * names its widgets go by. It computes no sums; the total and whether the balance covers it come
 * ready from the caller, and the base class draws them.
 */
#include "app/modules/convert/bridge/BridgeDepositSheet.h"

#include "core/utils/PaidAmount.h"

namespace {

QString orDefault(const QString &text, const char *fallback)
{
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

// A fee or the total as paid: rounded up where the amount display cuts it,
// never drawn below what is paid (paid_amount::shownAtLeast).
QString paid(const QString &amount)
{
    return paid_amount::shownAtLeast(amount);
}

ui::BalanceCheckSheet::Values sheetValues(const BridgeDepositSheet::Values &values)
{
    // Resolved once, so the headline, the rows and the warning name the same token and coin when a
    // ticker is empty.
    const QString ticker = orDefault(values.tokenTicker, "WBRV");
    const QString coin = orDefault(values.coinTicker, "BRV");
    ui::BalanceCheckSheet::Values sheet;
    sheet.title = QStringLiteral("Deposit");
    sheet.amount = values.amount;
    sheet.ticker = ticker;
    sheet.balance = values.balance;
    sheet.coinTicker = coin;
    // The amount stays as typed and in the token; the other three rows are in the home network's
    // coin and go through paid().
    sheet.rows = {
        {QStringLiteral("Amount"), values.amount, ticker, QStringLiteral("depositAmountRow")},
        {QStringLiteral("Fee"), paid(values.fee), coin, QStringLiteral("depositFeeRow")},
        {QStringLiteral("Bridge Fee"), paid(values.bridgeFee), coin, QStringLiteral("depositBridgeFeeRow")},
        {QStringLiteral("Total"), paid(values.total), coin, QStringLiteral("depositTotalRow")},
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

// The conversion is a free function because it runs before the base class is constructed, when no
// member may be used yet.
BridgeDepositSheet::BridgeDepositSheet(const Values &values, std::function<void()> onStart, QWidget *parent)
    : ui::BalanceCheckSheet(sheetValues(values), std::move(onStart), parent)
{
}

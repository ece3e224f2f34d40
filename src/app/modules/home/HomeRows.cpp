/*
 * Turns stored assets and transactions into plain row values that can be compared and drawn.
 * Amounts pass through bigOrZero, so a missing or unreadable one becomes 0, and timesFixed18
 * builds on it for the money values. transactionRow maps the stored codes first, then combines
 * them with the sender, the asset and neverMined to decide on actions, cancellation and explorer
 * link. Nothing here keeps state between calls.
 */
#include "app/modules/home/HomeRows.h"

#include <QDateTime>

#include <stdexcept>

#include "core/utils/CUtil.h"
#include "core/utils/Web3Utils.h"
#include "ui/theme/AppColors.h"

namespace home_rows {

Big bigOrZero(const std::optional<QString> &text)
{
    if (!text)
        return Big::zero();
    try {
        // Both handlers fall through to the zero below; without the second, an oversized exponent
        // would escape to the caller.
        return Big(*text);
    } catch (const BigError &) {
    } catch (const std::out_of_range &) { // an exponent beyond 64 bits
    }
    return Big::zero();
}

QString timesFixed18(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // With "2" and "1.5" this gives "3.000000000000000000"; a missing price makes the product 0.
    return bigOrZero(a).times(bigOrZero(b)).toStringAsFixed(18);
}

AssetRow assetRow(const AssetsModel &asset, const std::optional<QString> &balance, bool notRead)
{
    AssetRow row;
    row.icon = asset.icon.value_or(QString());
    row.name = asset.name;
    row.ticker = asset.ticker;
    row.balance = bigOrZero(balance.value_or(QStringLiteral("0"))).toStringAsFixed(18);
    row.price = asset.usdValue.value_or(QString());
    row.value = timesFixed18(row.balance, asset.usdValue);
    row.hasBalance = balance.has_value();
    // A failed read counts only when there is no entry; an entry that exists is still shown as a
    // balance.
    row.notRead = !balance && notRead;
    row.isToken = asset.assetType == AssetType::token;
    row.showsPrice = CUtil::parseDouble(row.price) > 0;
    row.showsLogo = !row.isToken && asset.name == QLatin1String("Mainnet");
    return row;
}

BalanceHeader balanceHeader(const AssetsModel &asset, const std::optional<QString> &balance)
{
    if (!balance)
        return {{}, asset.ticker, {}, false};
    const QString fixed = bigOrZero(balance).toStringAsFixed(18);
    // The value is worked out from the 18-decimal text, not the shortened one, so cutting the
    // balance doesn't change it. known keeps its default of true.
    return {CUtil::getFixedValue(fixed), asset.ticker, timesFixed18(asset.usdValue.value_or(QStringLiteral("0")), fixed)};
}

Status statusOf(int code)
{
    switch (code) {
    case 1:
        return Status::Confirm;
    case 2:
        return Status::Cancel;
    case 3:
        return Status::Failed;
    default:
        return Status::Pending;
    }
}

ActionType actionOf(int code)
{
    switch (code) {
    case 1:
        return ActionType::SpeedUp;
    case 2:
        return ActionType::Cancel;
    default:
        return ActionType::Nothing;
    }
}

QString timeText(const QString &milliseconds)
{
    return web3_wallet_backend::Utils::parseTimestamp(QDateTime::fromMSecsSinceEpoch(CUtil::parseInt(milliseconds)),
                                                      QStringLiteral("dd/MM/yyyy hh:mm a"));
}

QString TransactionRow::kind() const
{
    return cancellation ? QStringLiteral("Cancellation") : enums::name(type);
}

QColor TransactionRow::color() const
{
    return type == TrXType::Send ? AppColors::blue : AppColors::green;
}

QString TransactionRow::statusText() const
{
    return status == Status::Confirm ? QStringLiteral("Confirmed") : enums::name(status);
}

QColor TransactionRow::statusColor() const
{
    switch (status) {
    case Status::Confirm:
        return AppColors::green;
    case Status::Cancel:
    case Status::Failed:
        return AppColors::red;
    // There is no default label, so a compiler can point out a status added later; Pending leaves
    // the switch for the golden colour.
    case Status::Pending:
        break;
    }
    return AppColors::appGolden;
}

bool neverMined(const TransactionModel &trx)
{
    switch (statusOf(trx.status)) {
    case Status::Cancel:
        return true;
    case Status::Failed:
        // A Failed row with a valid hash and the fee "0.0004" was mined; with the fee "", or a
        // node's message in place of the hash, it never was.
        return !isTransactionHash(trx.hash) || trx.fee.trimmed().isEmpty();
    case Status::Pending:
    case Status::Confirm:
        break;
    }
    return false;
}

TransactionRow transactionRow(const TransactionModel &trx, const QString &walletAddress,
                              const std::optional<AssetsModel> &asset, const QString &explorerBase)
{
    TransactionRow row;
    row.trx = trx;
    // The match is exact, letter case included, so both addresses must be written the same way;
    // type, actions and cancellation all hang on it.
    const bool sent = walletAddress == trx.from;
    row.type = sent ? TrXType::Send : TrXType::Receive;
    row.status = statusOf(trx.status);
    row.action = actionOf(trx.action);
    row.ticker = asset ? asset->ticker : QString();
    row.amount = trx.value;
    row.fiatValue = timesFixed18(trx.value, asset ? asset->usdValue : std::nullopt);
    row.time = timeText(trx.dateTime);
    // A coin's or a token's: a pending token payment holds its account's
    // later nonces as a coin payment does, and needs the same way out.
    row.showActions = sent && asset.has_value();
    const bool coin = asset && asset->assetType == AssetType::normal;
    // An unreadable amount also reads as 0 here, and a token row is never a cancellation, even
    // with 0 sent to the wallet itself.
    row.cancellation = sent && coin && !trx.to.isEmpty() && trx.to.compare(trx.from, Qt::CaseInsensitive) == 0
                       && bigOrZero(trx.value).eq(Big::zero());
    if (isTransactionHash(trx.hash) && !explorerBase.isEmpty() && !neverMined(trx))
        row.explorerUrl = explorerBase + QStringLiteral("/tx/") + trx.hash;
    return row;
}

} // namespace home_rows

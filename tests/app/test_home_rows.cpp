// What the home screen's asset and transaction rows show: status and action
// codes, when "Speed UP" / "Cancel" or the waiting dots appear, the time
// text, the explorer link, and amounts that are no number.
#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

#include "app/modules/home/HomeRows.h"

using namespace home_rows;

namespace {

const QString kWallet = QStringLiteral("0x00000000000000000000000000000000000000a1");
const QString kOther = QStringLiteral("0x00000000000000000000000000000000000000b2");
const QString kHash = QStringLiteral("0x") + QString(64, QLatin1Char('c'));

AssetsModel asset(AssetType type, std::optional<QString> price = QStringLiteral("2"))
{
    AssetsModel a;
    a.id = QStringLiteral("1");
    a.name = type == AssetType::normal ? QStringLiteral("Mainnet") : QStringLiteral("Brevane Token");
    a.ticker = type == AssetType::normal ? QStringLiteral("BRV") : QStringLiteral("BRVN");
    a.assetType = type;
    a.usdValue = std::move(price);
    return a;
}

TransactionModel trx(const QString &from, int status, int action)
{
    TransactionModel t;
    t.id = 1;
    t.hash = kHash;
    t.from = from;
    t.to = from == kWallet ? kOther : kWallet;
    t.value = QStringLiteral("1.5");
    t.status = status;
    t.action = action;
    t.dateTime = QStringLiteral("1700000000000");
    return t;
}

// The local time of `ms` as the rows write it, worked out apart.
QString localText(qint64 ms)
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime(), QStringLiteral("dd/MM/yyyy hh:mm AP"));
}

} // namespace

TEST(HomeRows, StatusAndActionCodes)
{
    const QList<std::pair<int, Status>> statuses{{0, Status::Pending}, {1, Status::Confirm}, {2, Status::Cancel},
                                                 {3, Status::Failed},  {4, Status::Pending}, {-1, Status::Pending}};
    for (const auto &[code, status] : statuses)
        EXPECT_EQ(statusOf(code), status) << code;
    const QList<std::pair<int, ActionType>> actions{
        {0, ActionType::Nothing}, {1, ActionType::SpeedUp}, {2, ActionType::Cancel}, {3, ActionType::Nothing}};
    for (const auto &[code, action] : actions)
        EXPECT_EQ(actionOf(code), action) << code;

    // Status texts and colours as the row draws them.
    TransactionRow row = transactionRow(trx(kWallet, 7, 0), kWallet, asset(AssetType::normal), {});
    EXPECT_EQ(enums::name(row.status), QStringLiteral("Pending"));
    EXPECT_EQ(row.statusColor(), QColor::fromRgba(0xFFBD9208));
    row = transactionRow(trx(kWallet, 1, 0), kWallet, asset(AssetType::normal), {});
    EXPECT_EQ(row.statusColor(), QColor::fromRgba(0xFF0ECB81));
    for (int failed : {2, 3})
        EXPECT_EQ(transactionRow(trx(kWallet, failed, 0), kWallet, asset(AssetType::normal), {}).statusColor(),
                  QColor::fromRgba(0xFFF6465D));
}

// A pending token payment holds its account's later nonces as a coin
// payment does: both offer Speed UP and Cancel.
TEST(HomeRows, PillsOnlyOnOwnPendingSendsAndDotsOnceUnderWay)
{
    struct Case
    {
        const char *what;
        QString from;
        AssetType type;
        int status;
        int action;
        bool pills;
        bool dots;
    };
    const QList<Case> cases{
        {"own pending coin send", kWallet, AssetType::normal, 0, 0, true, false},
        {"status outside 1..3 counts as pending", kWallet, AssetType::normal, 9, 0, true, false},
        {"speed-up under way", kWallet, AssetType::normal, 0, 1, false, true},
        {"cancel under way", kWallet, AssetType::normal, 0, 2, false, true},
        {"confirmed", kWallet, AssetType::normal, 1, 0, false, false},
        {"cancelled", kWallet, AssetType::normal, 2, 1, false, false},
        {"failed", kWallet, AssetType::normal, 3, 0, false, false},
        {"received", kOther, AssetType::normal, 0, 0, false, false},
        {"own pending token send", kWallet, AssetType::token, 0, 0, true, false},
        {"token cancel under way", kWallet, AssetType::token, 0, 2, false, true},
        {"confirmed token send", kWallet, AssetType::token, 1, 0, false, false},
        {"received token", kOther, AssetType::token, 0, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TransactionRow row = transactionRow(trx(c.from, c.status, c.action), kWallet, asset(c.type), {});
        EXPECT_EQ(row.showPills(), c.pills);
        EXPECT_EQ(row.showWaiting(), c.dots);
    }
    // Direction and its colour follow the exact sender text.
    EXPECT_EQ(transactionRow(trx(kWallet, 0, 0), kWallet, asset(AssetType::normal), {}).type, TrXType::Send);
    const TransactionRow received = transactionRow(trx(kWallet.toUpper(), 0, 0), kWallet, asset(AssetType::normal), {});
    EXPECT_EQ(received.type, TrXType::Receive);
    EXPECT_EQ(received.color(), QColor::fromRgba(0xFF0ECB81));
}

// A cancel sends 0 to the wallet itself: such an own coin send reads as the
// cancellation; anything else keeps its direction.
TEST(HomeRows, AnOwnZeroCoinSendToItselfIsACancellation)
{
    struct Case
    {
        const char *what;
        QString to;
        QString value;
        AssetType type;
        bool cancellation;
    };
    const QList<Case> cases{
        {"0 to itself", kWallet, "0", AssetType::normal, true},
        {"0.0 to itself, other case", kWallet.toUpper().replace("0X", "0x"), "0.0", AssetType::normal, true},
        {"an amount to itself", kWallet, "1", AssetType::normal, false},
        {"0 to another", kOther, "0", AssetType::normal, false},
        {"0 tokens to itself", kWallet, "0", AssetType::token, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TransactionModel t = trx(kWallet, 0, 0);
        t.to = c.to;
        t.value = c.value;
        const TransactionRow row = transactionRow(t, kWallet, asset(c.type), {});
        EXPECT_EQ(row.cancellation, c.cancellation);
        EXPECT_EQ(row.kind(), c.cancellation ? QStringLiteral("Cancellation") : QStringLiteral("Send"));
    }
}

TEST(HomeRows, TimeText)
{
    const QList<std::pair<QString, qint64>> cases{
        {QStringLiteral("1700000000000"), 1700000000000},
        {QStringLiteral("0"), 0},
        {QString(), 0},
        {QStringLiteral("soon"), 0},
        {QStringLiteral("1700000000000.9"), 1700000000000},
    };
    for (const auto &[text, ms] : cases)
        EXPECT_EQ(timeText(text), localText(ms)) << text.toStdString();
}

// Only for a transaction hash the chain may know: not for a failed own send
// (its error text where the hash goes), nor for a member of a nonce group
// that was not mined (Cancel, or Failed with the fee "" the settling stores).
TEST(HomeRows, ExplorerLinkOnlyForATransactionHashTheChainMayKnow)
{
    const QString base = QStringLiteral("https://explorer.example");
    TransactionModel t = trx(kWallet, 1, 0);
    EXPECT_EQ(transactionRow(t, kWallet, asset(AssetType::normal), {}).explorerUrl, QString());
    const struct
    {
        const char *name;
        int status;
        QString hash;
        QString fee;
        bool linked;
    } cases[] = {
        {"confirmed", 1, kHash, "0.000021", true},
        {"pending", 0, kHash, "0.000042", true},
        {"mined and reverted", 3, kHash, "0.000021", true},
        {"refused", 3, "transfer error: insufficient funds", "0.000042", false},
        {"replaced", 2, kHash, "", false},
        {"replaced, its fee left", 2, kHash, "0.000042", false},
        {"its nonce taken", 3, kHash, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        t.status = c.status;
        t.hash = c.hash;
        t.fee = c.fee;
        EXPECT_EQ(neverMined(t), !c.linked);
        EXPECT_EQ(transactionRow(t, kWallet, asset(AssetType::normal), base).explorerUrl,
                  c.linked ? base + QStringLiteral("/tx/") + kHash : QString());
    }
}

TEST(HomeRows, AmountsThatAreNoNumberShowAsZero)
{
    const QString zero18 = QStringLiteral("0.000000000000000000");
    // Asset rows: an unreadable balance or price never throws.
    const AssetRow unreadable = assetRow(asset(AssetType::token, QStringLiteral("n/a")), QStringLiteral("abc"));
    EXPECT_TRUE(unreadable.hasBalance);
    EXPECT_EQ(unreadable.balance, zero18);
    EXPECT_EQ(unreadable.value, zero18);
    EXPECT_FALSE(unreadable.showsPrice);
    const AssetRow absent = assetRow(asset(AssetType::normal, std::nullopt), std::nullopt);
    EXPECT_FALSE(absent.hasBalance);
    EXPECT_EQ(absent.balance, zero18);
    EXPECT_TRUE(absent.showsLogo);
    const AssetRow known = assetRow(asset(AssetType::normal, QStringLiteral("2.5")), QStringLiteral("4"));
    EXPECT_EQ(known.value, QStringLiteral("10.000000000000000000"));
    EXPECT_TRUE(known.showsPrice);
    EXPECT_FALSE(assetRow(asset(AssetType::normal, QStringLiteral("0")), QStringLiteral("4")).showsPrice);

    // The balance line cuts to four decimals without rounding.
    EXPECT_EQ(balanceHeader(asset(AssetType::normal), QStringLiteral("1.99999")).balance, QStringLiteral("1.9999"));
    EXPECT_FALSE(balanceHeader(asset(AssetType::normal), std::nullopt).known) << "no entry is no balance, not 0";
    EXPECT_EQ(balanceHeader(asset(AssetType::normal, QStringLiteral("x")), QStringLiteral("3")).value, zero18);

    // Transaction rows: a value beyond any exponent, or no number at all.
    for (const QString &value : {QStringLiteral("1e99999999999999999999"), QStringLiteral("pending")}) {
        TransactionModel t = trx(kWallet, 0, 0);
        t.value = value;
        EXPECT_EQ(transactionRow(t, kWallet, asset(AssetType::normal), {}).fiatValue, zero18) << value.toStdString();
    }
    EXPECT_EQ(transactionRow(trx(kWallet, 0, 0), kWallet, std::nullopt, {}).fiatValue, zero18);
    EXPECT_EQ(transactionRow(trx(kWallet, 0, 0), kWallet, asset(AssetType::normal), {}).fiatValue,
              QStringLiteral("3.000000000000000000"));
}

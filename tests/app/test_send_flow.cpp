// The send screen's main flow through its widgets on the local network
// profile, from the route the home screen opens to the outcome on chain and
// in the store: a coin send with MAX and a token send chosen in the asset
// menu, each with the PIN typed on the pad, followed in the watched
// transaction list the home screen shows, pending and then confirmed.
#include <QLabel>
#include <QMenu>

#include <QDir>

#include "SendFixture.h"
#include "core/settings/AppPaths.h"
#include "core/storage/Storage.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "app/modules/send/AssetsItem.h"
#include "ui/pin/PinKeyboard.h"

using app_test::spinUntil;
using send_test::freshAddress;
using send_test::kPin;
using send_test::units;

namespace {

// The statuses the first row of a watched transaction list has shown.
struct Followed
{
    QStringList statuses;
    template <typename Row> void see(const WatchEvent<QList<Row>> &event)
    {
        if (!event.value || event.value->isEmpty())
            return;
        const QString status = QString::number(event.value->first().status.value_or(-1));
        if (statuses.isEmpty() || statuses.last() != status)
            statuses << status;
    }
};

class SendFlowTest : public send_test::SendTest
{
protected:
    // From Confirm on the confirmation to the row confirmed by its receipt.
    void confirmOnThePadAndFollow(Followed &followed)
    {
        net.chain().minerStop(); // the node holds the send: the row stays pending
        confirmWithPin(kPin, true);
        waitForOutcome();
        EXPECT_EQ(nav().routeStack(), QStringList{QStringLiteral("/home")}) << "back on the home screen";
        ASSERT_TRUE(spinUntil([&] { return !followed.statuses.isEmpty(); }));
        EXPECT_EQ(followed.statuses, QStringList{QStringLiteral("0")}) << "pending while not mined";
        net.chain().minerStart();
        ASSERT_TRUE(spinUntil([&] { return followed.statuses.size() == 2; }));
        EXPECT_EQ(followed.statuses, (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    }
};

} // namespace

TEST_F(SendFlowTest, CoinSendWithMax)
{
    testing_support::LogCapture log;
    const send_test::TestWallet wallet = addWallet();
    const QString from = wallet.row.walletAddress;
    fundCoin(from, QStringLiteral("3"));
    run(db->balanceRun());
    const Chain chain = ownChain();
    const QString to = freshAddress();
    Followed followed;
    auto watch = db->coinTrxStream(QString::number(chain.id), from,
                                   [&followed](const WatchEvent<QList<CoinTrx>> &e) { followed.see(e); });

    SendController *controller = openSend(wallet.row, chain, asset(chain, QStringLiteral("BRV")));
    EXPECT_TRUE(sendView()->recipientField()->hasFocus());
    typeRecipient(to);
    EXPECT_TRUE(sendView()->nextButton()->isEnabled());
    openAmount();
    click(amountDialog()->maxButton());
    ASSERT_TRUE(spinUntil([&] { return controller->tv() != QStringLiteral("0"); }));
    const BigInt sent = units(QStringLiteral("3")) - 21000 * net.chain().gasPrice();
    EXPECT_EQ(units(controller->tv()), sent);
    EXPECT_EQ(amountDialog()->amountText()->text(), controller->tv());
    toConfirmation();

    confirmOnThePadAndFollow(followed);
    EXPECT_EQ(net.coinBalance(9898, from), BigInt(0)) << "MAX left exactly the fee";
    EXPECT_EQ(net.coinBalance(9898, to), sent);

    // The key and the PIN reached neither the log nor a file.
    storage().flushNow();
    const QByteArray key = wallet.key.mid(2).toLatin1();
    const QString database = QDir(AppPaths::dataFolder()).filePath(Database::fileName());
    EXPECT_FALSE(testing_support::readFile(database).isEmpty());
    for (const QString &file : {database, storage().filePath()}) {
        const QByteArray bytes = testing_support::readFile(file);
        EXPECT_FALSE(bytes.contains(key)) << file.toStdString();
        EXPECT_FALSE(bytes.contains(kPin.toLatin1())) << file.toStdString();
    }
    EXPECT_FALSE(log.contains(QString::fromLatin1(key)));
    EXPECT_FALSE(log.contains(kPin));
}

TEST_F(SendFlowTest, TokenSendChosenInTheMenu)
{
    const send_test::TestWallet wallet = addWallet();
    const QString from = wallet.row.walletAddress;
    fundCoin(from, QStringLiteral("1"));
    net.transferToken(QStringLiteral("BRVN"), from, units(QStringLiteral("40")), 1);
    run(db->balanceRun());
    const Chain chain = ownChain();
    const QString to = freshAddress();
    Followed followed;
    auto watch = db->tokenTrxStream(brvnRowId, from, [&followed](const WatchEvent<QList<TokenTrx>> &e) { followed.see(e); });

    SendController *controller = openSend(wallet.row, chain); // no asset chosen: the coin comes first
    typeRecipient(to);
    openAmount();
    EXPECT_EQ(amountDialog()->assetPicker()->text(), QStringLiteral("BRV"));
    click(amountDialog()->assetPicker());
    QMenu *menu = amountDialog()->assetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(spinUntil([menu] { return menu->isVisible(); }));
    AssetsItem *item = menu->findChild<AssetsItem *>(QStringLiteral("assetItem_BRVN"));
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(item, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return controller->isBalanceExact() && controller->selectedAsset()->ticker == "BRVN"; }));
    EXPECT_EQ(amountDialog()->assetPicker()->text(), QStringLiteral("BRVN"));
    press(QStringLiteral("12.5"));
    toConfirmation();

    confirmOnThePadAndFollow(followed);
    EXPECT_EQ(tokenBalance(net.token(QStringLiteral("BRVN")).address, to), units(QStringLiteral("12.5")));
    EXPECT_EQ(trxRows(QStringLiteral("tokenTrx")).value(0).value(3), QStringLiteral("12.5"));
}

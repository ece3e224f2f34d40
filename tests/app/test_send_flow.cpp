// The send screen's main flow through its widgets on the local network
// profile, from the home screen's Send button to the outcome on chain and on
// the home screen: a coin send with MAX and a token send, each with the PIN
// typed on the pad, whose row the home screen lists as pending and then as
// confirmed once the receipt is in.
#include <QDir>
#include <QLabel>
#include <QScopeGuard>

#include "HomeAssets.h"
#include "SendFixture.h"
#include "app/modules/home/AssetItem.h"
#include "app/modules/home/AssetView.h"
#include "app/modules/home/HomeController.h"
#include "app/modules/home/HomeView.h"
#include "app/modules/home/TransactionItem.h"
#include "app/modules/home/TransactionView.h"
#include "core/settings/AppPaths.h"
#include "core/storage/Storage.h"
#include "core/utils/Web3Utils.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "ui/pin/PinKeyboard.h"

using app_test::spinUntil;
using send_test::freshAddress;
using send_test::kPin;
using send_test::units;

namespace {

class SendFlowTest : public send_test::SendTest
{
protected:
    HomeView *homeView() { return qobject_cast<HomeView *>(nav().currentPage()); }

    // On the home screen: the wallet and the asset selected, then Send.
    void sendFromHome(const Wallet &wallet, const QString &ticker)
    {
        HomeView *view = homeView();
        ASSERT_NE(view, nullptr);
        HomeController *home = view->controller();
        ASSERT_TRUE(spinUntil([&] { return home->selectedWallet() && home->selectedWallet()->id == wallet.id; }));
        ASSERT_TRUE(clickUntil([&] { return home_test::shownAsset(view, ticker); },
                               [&] { return home_test::assetSelected(view, ticker); }))
            << ticker.toStdString();
        ASSERT_TRUE(clickUntil([this] { return app_test::shownChild<QWidget>(window.get(), QStringLiteral("sendButton")); },
                               [this] { return nav().currentRoute() == QStringLiteral("/send"); }));
        attempts = 0;
        QObject::connect(sendView()->controller(), &SendController::waitingOverlayRequested, sendView()->controller(),
                         [this] { ++attempts; });
        ASSERT_TRUE(spinUntil([this] { return !sendView()->controller()->assets().isEmpty(); }));
    }

    // The home screen's first transaction row, once it shows `hash`.
    std::optional<home_rows::TransactionRow> listed(const QString &hash)
    {
        HomeView *view = homeView();
        if (!view || view->transactionView()->items().isEmpty())
            return std::nullopt;
        const home_rows::TransactionRow &row = view->transactionView()->items().first()->row();
        if (row.trx.hash != hash)
            return std::nullopt;
        return row;
    }

    // From Confirm on the confirmation to the home screen's row confirmed by
    // the receipt.
    void confirmOnThePadAndFollow(const QString &table)
    {
        net.chain().minerStop(); // the node holds the send: the row stays pending
        const auto mining = qScopeGuard([this] { net.chain().minerStart(); });
        confirmWithPin(kPin, true);
        waitForOutcome();
        EXPECT_EQ(nav().routeStack(), QStringList{QStringLiteral("/home")}) << "back on the home screen";
        // The row is written by the store on its own, after the outcome.
        ASSERT_TRUE(spinUntil([&] { return isTransactionHash(trxRows(table).value(0).value(0)); }));
        const QString hash = trxRows(table).value(0).value(0);
        ASSERT_TRUE(spinUntil([&] { return listed(hash).has_value(); }));
        EXPECT_EQ(listed(hash)->status, Status::Pending);
        EXPECT_EQ(listed(hash)->type, TrXType::Send);
        net.chain().minerStart();
        ASSERT_TRUE(spinUntil([&] { return listed(hash) && listed(hash)->status == Status::Confirm; }))
            << "the receipt confirms the listed row";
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
    const QString to = freshAddress();

    sendFromHome(wallet.row, QStringLiteral("BRV"));
    SendController *controller = sendView()->controller();
    EXPECT_EQ(controller->wallet(), wallet.row);
    EXPECT_EQ(controller->chain().chainId, QStringLiteral("9898"));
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

    confirmOnThePadAndFollow(QStringLiteral("coinTrx"));
    EXPECT_EQ(net.coinBalance(9898, from), BigInt(0)) << "MAX left exactly the fee";
    EXPECT_EQ(net.coinBalance(9898, to), sent);

    // The key and the PIN reached neither the log nor a file.
    storage().flushNow();
    const QByteArray key = wallet.key.mid(2).toLatin1();
    const QString database = QDir(app_paths::dataFolder()).filePath(Database::fileName());
    EXPECT_FALSE(testing_support::readFile(database).isEmpty());
    for (const QString &file : {database, storage().filePath()}) {
        const QByteArray bytes = testing_support::readFile(file);
        EXPECT_FALSE(bytes.contains(key)) << file.toStdString();
        EXPECT_FALSE(bytes.contains(kPin.toLatin1())) << file.toStdString();
    }
    EXPECT_FALSE(log.contains(QString::fromLatin1(key)));
    EXPECT_FALSE(log.contains(kPin));
}

TEST_F(SendFlowTest, TokenSend)
{
    const send_test::TestWallet wallet = addWallet();
    const QString from = wallet.row.walletAddress;
    fundCoin(from, QStringLiteral("1"));
    net.transferToken(QStringLiteral("BRVN"), from, units(QStringLiteral("40")), 1);
    run(db->balanceRun());
    const QString to = freshAddress();

    sendFromHome(wallet.row, QStringLiteral("BRVN"));
    typeRecipient(to);
    openAmount();
    EXPECT_EQ(amountDialog()->assetPicker()->text(), QStringLiteral("BRVN"));
    press(QStringLiteral("12.5"));
    toConfirmation();

    confirmOnThePadAndFollow(QStringLiteral("tokenTrx"));
    EXPECT_EQ(tokenBalance(net.token(QStringLiteral("BRVN")).address, to), units(QStringLiteral("12.5")));
    EXPECT_EQ(trxRows(QStringLiteral("tokenTrx")).value(0).value(3), QStringLiteral("12.5"));
}

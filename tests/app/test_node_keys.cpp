// Buying and renewing a node key on the local network profile: the top-up
// transfer on ganache through the signed-write steps, the purchase request
// on the node stand-in, and the real dialogs driven as a user would.
#include <QAbstractButton>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <cctype>

#include "JunkEntries.h"
#include "NodeFixture.h"
#include "StakeNodeProxy.h"
#include "ToastLog.h"
#include "app/flows/FollowedWrites.h"
#include "app/flows/HeldCancel.h"
#include "app/flows/ReadWait.h"
#include "app/flows/WriteWait.h"
#include "app/modules/node/NodeEntry.h"
#include "app/modules/node/account/PasswordDialog.h"
#include "app/modules/node/keys/KeyDialog.h"
#include "app/modules/node/keys/NodeKeys.h"
#include "app/modules/node/keys/PendingTopUps.h"
#include "app/modules/node/keys/PlanDialog.h"
#include "app/modules/node/keys/PurchaseStep.h"
#include "app/modules/node/keys/TransferStep.h"
#include "app/modules/node/keys/WalletChooser.h"
#include "app/modules/node/wallets/NodeWalletRules.h"
#include "app/startup/EarlierRun.h"
#include "core/common/Async.h"
#include "core/crypto/Encryption.h"
#include "core/eth/FollowWord.h"
#include "core/eth/Hex.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/LegacyTransaction.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/ReceiptPoller.h"
#include "core/eth/SentFollow.h"
#include "core/eth/TxSender.h"
#include "core/eth/Units.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/Storage.h"
#include "core/swap/SwapService.h"
#include "core/utils/HeldAmount.h"
#include "store/DBController.h"
#include "support/HeldNode.h"
#include "support/LocalNodeKeys.h"
#include "support/LocalNodeRewards.h"
#include "support/LogCapture.h"
#include "support/LossyNode.h"
#include "support/RateLimitedNode.h"
#include "support/RpcFake.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/dialogs/TrxCompleteView.h"
#include "ui/pin/PasswordManager.h"
#include "ui/pin/PinKeyboard.h"
#include "ui/pin/PinSheets.h"
#include "ui/stepper/StepperA.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/ThemeData.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/IconButton.h"

namespace test_node_keys {

using app_test::flush;
using app_test::saveRender;
using app_test::spinUntil;
using node_keys::Flow;
using testing_support::LocalNode;

const QString kPin = QStringLiteral("135790");
const QString kPricePath = QStringLiteral("/api/v1/price/getKeyBuyPrice");

QCoro::Task<std::optional<QString>> storedPin()
{
    co_return kPin;
}

BigInt coins(const QString &text)
{
    return eth::parseEther(text);
}

QJsonObject plan(const char *brvn, const char *usd, const char *brvnRenew, const char *usdRenew)
{
    return QJsonObject{{"brvn", brvn}, {"usd", usd}, {"brvnRenew", brvnRenew}, {"usdRenew", usdRenew}};
}

class NodeKeysTest : public app_test::NodeTest
{
protected:
    NodeKeysTest()
    {
        PasswordManager::instance().setStoredPinSource(&storedPin);
        ui::PaintedAnimation::setCycleOverride(5);
        ui::StepperA::setTimings({0, 0, 0, 0});
        eth::ReceiptPoller::shared().setTimings({std::chrono::milliseconds(20), std::chrono::minutes(10)});
        net.node().setKeyPrices(QJsonObject{{"lite", plan("3", "25", "2", "12.5")}, {"trial", plan("1", "5", "0.5", "2")}});
        net.node().keys().setAppliedCode(QStringLiteral("LOCAL-REF-7"));
        // Each test serves a node wallet of its own: the chain keeps what earlier tests sent.
        nodeId = ++s_lastNodeWallet;
        nodeAddress = LocalNode::walletAddress(nodeId);
    }
    ~NodeKeysTest() override
    {
        net.chain().minerStart();
        net.node().keys().reset();
        net.node().rewards().reset();
        net.node().setKeyPrices(
            QJsonObject{{"lite", plan("200", "10", "200", "10")}, {"trial", plan("20", "1", "20", "1")}});
        ui::PaintedAnimation::setCycleOverride(std::nullopt);
        ui::StepperA::setTimings({});
        eth::ReceiptPoller::shared().setTimings({});
        net.makerApi().clearRequests();
        // The profile's own price route, in case a test served its own.
        LocalNode &node = net.node();
        net.makerApi().route(kPricePath, [&node](const testing_support::HttpFake::Request &) {
            return testing_support::HttpFake::Reply::envelope(true, "Key prices", node.keyPrices());
        });
    }

    // Serves Lite at 9 BRVN for the first price asked and at 4 for the next
    // ones, each after its delay; answers how many were served.
    std::shared_ptr<int> serveTwoPrices(int firstDelayMs, int laterDelayMs)
    {
        auto served = std::make_shared<int>(0);
        net.makerApi().route(kPricePath, [served, firstDelayMs, laterDelayMs](const testing_support::HttpFake::Request &) {
            ++*served;
            auto reply = testing_support::HttpFake::Reply::envelope(
                true, "Key prices", QJsonObject{{"lite", plan(*served == 1 ? "9" : "4", "1", "1", "1")}});
            reply.delayMs = *served == 1 ? firstDelayMs : laterDelayMs;
            return reply;
        });
        return served;
    }

    // Serves the plans: Lite at `brvn` node tokens for `usd` dollars, Trial at 1 for `trialUsd`.
    void servePrice(const char *brvn, const QJsonValue &usd = 25, const QJsonValue &trialUsd = 5)
    {
        QJsonObject lite = plan(brvn, "25", "2", "12.5");
        lite.insert("usd", usd);
        QJsonObject trial = plan("1", "5", "0.5", "2");
        trial.insert("usd", trialUsd);
        const QJsonObject plans{{"lite", lite}, {"trial", trial}};
        net.makerApi().route(kPricePath, [plans](const testing_support::HttpFake::Request &) {
            return testing_support::HttpFake::Reply::envelope(true, "Key prices", plans);
        });
    }

    // The key of this test's paying wallet made of `seed`.
    QString payKey(const QByteArray &seed = "pay") const
    {
        const QByteArray secret = QCryptographicHash::hash(QByteArray::number(nodeId) + seed, QCryptographicHash::Sha256);
        return QStringLiteral("0x") + QString::fromLatin1(secret.toHex());
    }
    // A local wallet with a fresh key and `brv` coins, stored as wallet creation stores it.
    Wallet addPayWallet(const QString &brv, const QByteArray &seed = "pay")
    {
        const QString key = payKey(seed);
        const QString address = eth::PrivateKey::fromHex(key).address().toHex();
        const Encryption encryption(InstallSettings::instance().installationSecretKey());
        const QString encrypted = run(encryption.encrypt(key, address));
        run(db->addNewWallet(QStringLiteral("Payer"), address, QStringLiteral("not used"), encrypted, QStringLiteral("x")));
        net.transferCoin(9898, address, coins(brv), 4);
        for (const Wallet &row : run(db->getAllWallets()))
            if (row.walletAddress == address)
                return row;
        return {};
    }

    // The node screen, signed in, on this test's node wallet (without a key,
    // holding `nodeBrv` coins), with its balance read.
    void openOnNodeWallet(const QString &nodeBrv, bool bought = false)
    {
        QJsonArray wallets = net.node().wallets();
        wallets.append(QJsonObject{{"walletID", nodeId},
                                   {"walletAddress", nodeAddress},
                                   {"walletBuyKey", bought},
                                   {"walletNodeRunning", false},
                                   {"walletNodeExpire", 1704067200LL}});
        net.node().setWallets(wallets);
        if (coins(nodeBrv) > BigInt(0))
            net.transferCoin(9898, nodeAddress, coins(nodeBrv), 4);
        signInStored();
        openNode();
        ASSERT_TRUE(spinUntil([this] { return listedBalance() != "null"; }));
        controller()->selectNodeWallet(QString::number(nodeId));
        flush();
    }
    QVariantMap entry() const
    {
        for (const QVariantMap &e : controller()->nodeWallets())
            if (node_wallets::textOf(e, "walletID") == QString::number(nodeId))
                return e;
        return {};
    }
    QString listedBalance() const { return node_wallets::textOf(entry(), "balBRV"); }

    NodeKeys *keys() const { return controller()->keys(); }
    const NodeKeys::State &buy() const { return keys()->state(Flow::Buy); }

    // The buy entry up to the stepper dialog, through the plan dialog's "Select".
    KeyDialog *openBuyDialog()
    {
        controller()->runEntry(NodeEntry::Buy);
        EXPECT_TRUE(spinUntil([this] { return topContent<PlanDialog>() != nullptr; }));
        PlanDialog *plans = topContent<PlanDialog>();
        if (!plans)
            return nullptr;
        EXPECT_TRUE(spinUntil([plans] { return plans->selectButton()->isEnabled(); }));
        click(plans->selectButton());
        EXPECT_TRUE(spinUntil([this] { return topContent<KeyDialog>() != nullptr; }));
        EXPECT_TRUE(
            spinUntil([this] { return buy().amounts.has_value() && buy().payWalletBalance.value_or(0) > BigInt(0); }));
        flush();
        return topContent<KeyDialog>();
    }
    // Send tapped with the chain's miner held, and the PIN typed.
    void sendWithTheMinerHeld(KeyDialog *dialog)
    {
        net.chain().minerStop();
        click(dialog->transferStep()->sendButton());
        ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
        typePin(kPin);
    }
    // "Buy" while a payment of an earlier Send is on its way to the node
    // wallet: its step at once, with no refer check and no plan dialog
    // before it; null when no key dialog came.
    KeyDialog *openBuyOnItsPayment()
    {
        const qsizetype checks = net.node().requests(QStringLiteral("refer/checkRefer")).size();
        controller()->runEntry(NodeEntry::Buy);
        EXPECT_TRUE(spinUntil([this] { return topContent<KeyDialog>() != nullptr; }));
        EXPECT_EQ(topContent<PlanDialog>(), nullptr);
        EXPECT_EQ(net.node().requests(QStringLiteral("refer/checkRefer")).size(), checks) << "no refer code step";
        flush();
        return topContent<KeyDialog>();
    }
    // The buy dialog of this test's node wallet (holding nothing), its chain
    // reached through `nodeUrl`, the re-pricing held off.
    KeyDialog *buyDialogThrough(const QString &nodeUrl)
    {
        reachOwnChainThrough(nodeUrl);
        openOnNodeWallet("0");
        keys()->setRefreshInterval(std::chrono::hours(1));
        return openBuyDialog();
    }
    // "Renew Key" on this test's expired node wallet (20 BRV), its key of
    // plan `keyType` on the node contract, paid by a wallet with 40 BRV.
    KeyDialog *openRenewDialog(int keyType)
    {
        addPayWallet("40");
        net.node().keys().setKeyType(nodeAddress, keyType);
        openOnNodeWallet("20", true);
        controller()->runEntry(NodeEntry::RenewKey);
        EXPECT_TRUE(spinUntil([this] { return topContent<KeyDialog>() != nullptr; }));
        return topContent<KeyDialog>();
    }
    // BRV units the router asks for `brvn` node tokens, read apart from the screen.
    BigInt quote(const QString &brvn)
    {
        const SwapService swap(eth::JsonRpcClient(QUrl(net.chain().rpcUrl())), BigInt(9898));
        return run(swap.quoteInUnits(brvn, net.wrappedCoin(), net.token("BRVN").address)).value_or(BigInt(-1));
    }
    // A top-up of `brv` coins to this test's node wallet from the paying
    // wallet, signed for chain 9898 at `nonce`.
    eth::SignedTransaction signedTopUp(int nonce, const QString &brv)
    {
        eth::LegacyTransaction tx;
        tx.nonce = nonce;
        tx.gasPrice = eth::fromQuantity(net.chain().rpc("eth_gasPrice", {}).toString());
        tx.gasLimit = 21000;
        tx.to = eth::Address::parse(nodeAddress);
        tx.value = coins(brv);
        const std::optional<eth::SignedTransaction> signedTx = eth::signedTransactionOf(
            tx.sign(eth::PrivateKey::fromHex(payKey()), BigInt(9898)));
        EXPECT_TRUE(signedTx.has_value());
        return signedTx.value_or(eth::SignedTransaction{});
    }
    QString toast() const { return BrevaneToast::current() ? BrevaneToast::current()->message() : QString(); }
    void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
        flush();
    }

    int nodeId = 0;
    QString nodeAddress;
    static inline int s_lastNodeWallet = 10;
};

// A paying wallet short of the top-up: "Send" is disabled and the shortfall
// card says how much to add; choosing a richer wallet in the chooser lifts
// both. A refused referral check opens nothing.
TEST_F(NodeKeysTest, TheChooserReplacesAPoorPayingWallet)
{
    const Wallet poor = addPayWallet("1", "poor");
    const Wallet rich = addPayWallet("40", "rich");
    openOnNodeWallet("0");
    net.node().keys().failNext("refer/checkRefer", "Refer service is down");
    controller()->runEntry(NodeEntry::Buy);
    ASSERT_TRUE(spinUntil([this] { return toast() == "Refer service is down"; }));
    EXPECT_EQ(topContent<PlanDialog>(), nullptr);

    KeyDialog *dialog = openBuyDialog();
    ASSERT_NE(dialog, nullptr);
    TransferStep *step = dialog->transferStep();
    ASSERT_EQ(buy().payWallet->walletAddress, poor.walletAddress);
    EXPECT_FALSE(buy().payWalletSufficient);
    EXPECT_FALSE(step->sendButton()->isEnabled());
    ASSERT_TRUE(step->shortfallCard()->isVisible());
    EXPECT_EQ(step->shortfallText()->text(),
              "Please add " + node_keys::text4(buy().amounts->transfer - *buy().payWalletBalance) + " BRV to "
                  + poor.walletAddress.left(5) + "..." + poor.walletAddress.right(5) + " Wallet");

    click(step->walletSelector());
    ASSERT_TRUE(spinUntil([this] { return topContent<WalletChooser>() != nullptr; }));
    WalletChooser *chooser = topContent<WalletChooser>();
    ASSERT_EQ(chooser->rows().size(), 2);
    EXPECT_TRUE(chooser->rows().at(0)->isChecked());
    click(chooser->rows().at(1));
    click(chooser->selectButton());
    ASSERT_TRUE(spinUntil([this] { return topContent<WalletChooser>() == nullptr; }));
    ASSERT_TRUE(spinUntil([this] { return buy().payWalletSufficient; }));
    EXPECT_EQ(buy().payWallet->walletAddress, rich.walletAddress);
    EXPECT_TRUE(step->sendButton()->isEnabled());
    EXPECT_FALSE(step->shortfallCard()->isVisible());
}

// The balances a Send and a wallet choice wait for, behind a node whose gate
// holds them (429, Retry-After: 60): each waits in words and can be left at
// once. A balance not read is never taken as 0: nothing is sent, the chosen
// wallet is not taken, and the late answers change nothing. (The limit is
// lifted before the held calls are answered, so no gate closes on the
// screen's own background reads; the bound and the toast are those of every
// ReadWait, shown by the stake and mint tests.)
TEST_F(NodeKeysTest, ABalanceReadBehindARateLimitCanBeLeftAndIsNeverTakenAsZero)
{
    using testing_support::RateLimitedNode;
    auto limitedAddress = std::make_shared<QString>();
    RateLimitedNode node(net.chain().rpcUrl(), [limitedAddress](const QJsonObject &call) {
        return !limitedAddress->isEmpty() && call.value("method").toString() == QLatin1String("eth_getBalance")
               && call.value("params").toArray().at(0).toString().compare(*limitedAddress, Qt::CaseInsensitive) == 0;
    });
    node.setHeld(true);
    // Whatever stops the test, what the node holds is answered before it goes.
    const auto answerHeld = qScopeGuard([&node] {
        node.setLimited(false);
        node.setHeld(false);
        spinUntil([&node] { return node.passedHeld() == node.limitedCalls(); });
    });
    reachOwnChainThrough(node.url());
    const Wallet payer = addPayWallet("40");
    const Wallet other = addPayWallet("30", "other");
    openOnNodeWallet("1");
    KeyDialog *dialog = openBuyDialog();
    ASSERT_NE(dialog, nullptr);
    TransferStep *step = dialog->transferStep();
    ASSERT_EQ(buy().payWallet->walletAddress, payer.walletAddress);
    const BigInt nodeBefore = net.coinBalance(9898, nodeAddress);

    struct Case
    {
        const char *name;
        bool atSend; // else the chooser's
        QString address;
        QString note;
    };
    const Case cases[] = {
        {"node wallet at Send", true, nodeAddress, "Reading the node wallet's balance."},
        {"chosen wallet", false, other.walletAddress, "Reading the balance of the chosen wallet."},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ui::ToastWidget *shown = BrevaneToast::current();
        const int before = node.limitedCalls();
        node.setLimited(true);
        *limitedAddress = k.address;
        if (k.atSend) {
            ASSERT_TRUE(spinUntil([step] { return step->sendButton()->isEnabled(); }));
            click(step->sendButton());
            ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
            typePin(kPin);
        } else {
            click(step->walletSelector());
            ASSERT_TRUE(spinUntil([this] { return topContent<WalletChooser>() != nullptr; }));
            click(topContent<WalletChooser>()->rows().at(1));
            click(topContent<WalletChooser>()->selectButton());
        }
        // (The screen's own re-pricing may read the node wallet's balance too.)
        ui::NoticeLoadingDialog *wait = nullptr;
        ASSERT_TRUE(
            spinUntil([&] { return (wait = topContent<ui::NoticeLoadingDialog>()) && node.limitedCalls() > before; }));
        EXPECT_EQ(wait->notice()->text(), k.note);
        EXPECT_EQ(wait->hint()->text(), flows::ReadWait::leaveHint());
        QTest::keyClick(window->overlay()->top(), Qt::Key_Escape);
        flush();
        EXPECT_EQ(topContent<ui::NoticeLoadingDialog>(), nullptr) << "left at once";
        EXPECT_EQ(node.passedHeld() + node.answeredLimits(), before) << "left before the node answered";
        if (!k.atSend) {
            ASSERT_NE(topContent<WalletChooser>(), nullptr) << "the chooser stays";
            window->overlay()->top()->close();
            ASSERT_TRUE(spinUntil([this] { return topContent<WalletChooser>() == nullptr; }));
        }
        EXPECT_EQ(buy().payWallet->walletAddress, payer.walletAddress) << "the paying wallet stays";
        EXPECT_EQ(buy().transferStatus, 0) << "nothing is sent";
        ASSERT_TRUE(spinUntil([this] { return !buy().sending; }));

        // The held reads are answered (the balance itself) after the wait was left.
        node.setLimited(false);
        *limitedAddress = QString();
        node.setHeld(false);
        ASSERT_TRUE(spinUntil([&] { return node.passedHeld() == node.limitedCalls(); }));
        flush();
        EXPECT_EQ(node.answeredLimits(), 0);
        EXPECT_EQ(BrevaneToast::current(), shown) << "the late answer tells nothing";
        EXPECT_EQ(buy().payWallet->walletAddress, payer.walletAddress) << "nor takes the wallet";
        EXPECT_EQ(buy().transferStatus, 0);
        node.setHeld(true);
    }
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), nodeBefore) << "nothing sent";
}

// The plan's price is the router's quote of its BRVN price; the node wallet
// is topped up by what it misses of price + 2, mined, and the step moves on.
TEST_F(NodeKeysTest, TopUpIsMinedAndTheStepperMovesOn)
{
    const Wallet payer = addPayWallet("40");
    openOnNodeWallet("1");
    KeyDialog *dialog = openBuyDialog();
    ASSERT_NE(dialog, nullptr);
    keys()->setSentDelay(std::chrono::milliseconds(10));
    const BigInt required = quote("3") + coins("2");
    EXPECT_EQ(buy().keyType, "Lite");
    EXPECT_EQ(buy().amounts->required, required);
    EXPECT_EQ(buy().amounts->transfer, required - coins("1"));
    EXPECT_TRUE(buy().payWalletSufficient);
    EXPECT_FALSE(buy().nodeWalletFunded);
    TransferStep *step = dialog->transferStep();
    EXPECT_FALSE(step->nextButton()->isVisible());
    ASSERT_TRUE(step->sendButton()->isEnabled());
    const BigInt before = net.coinBalance(9898, nodeAddress);

    click(step->sendButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return buy().onSecondStep; }));
    EXPECT_EQ(buy().transferStatus, 2);
    EXPECT_EQ(step->statusShown(), "sent");
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), before + (required - coins("1")));
    EXPECT_TRUE(net.coinBalance(9898, payer.walletAddress) < coins("40") - (required - coins("1")));
    EXPECT_TRUE(captchaShown()); // the purchase step's first captcha
}

// A node wallet funded between the opening and "Send" gets nothing more:
// the PIN is asked, then the step moves on without a transfer.
TEST_F(NodeKeysTest, AnAlreadyFundedWalletSendsNothing)
{
    const Wallet payer = addPayWallet("40");
    openOnNodeWallet("0");
    KeyDialog *dialog = openBuyDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->transferStep()->sendButton()->isEnabled());
    net.transferCoin(9898, nodeAddress, buy().amounts->required, 4);
    const BigInt payerBefore = net.coinBalance(9898, payer.walletAddress);
    const BigInt nodeBefore = net.coinBalance(9898, nodeAddress);

    click(dialog->transferStep()->sendButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return buy().onSecondStep; }));
    EXPECT_EQ(buy().transferStatus, 0);
    EXPECT_EQ(net.coinBalance(9898, payer.walletAddress), payerBefore);
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), nodeBefore);
}

// A Send runs from the tap until its transfer is sent: the re-pricing that
// lands while the node wallet's balance is read after the PIN leaves "Send"
// off, and a second tap then asks no PIN and sends nothing.
TEST_F(NodeKeysTest, ASecondSendWhileTheFirstRunsSendsNothing)
{
    addPayWallet("40");
    openOnNodeWallet("0");
    keys()->setRefreshInterval(std::chrono::hours(1)); // the refresh is driven below
    keys()->setSentDelay(std::chrono::milliseconds(10));
    KeyDialog *dialog = openBuyDialog();
    ASSERT_NE(dialog, nullptr);
    TransferStep *step = dialog->transferStep();
    ASSERT_TRUE(step->sendButton()->isEnabled());
    const BigInt shown = buy().amounts->transfer;
    bool pinSeen = false;
    bool retapped = false;
    bool enabledMeanwhile = false;
    // Ends the connection with the test: the fixture's teardown still runs the event loop.
    QObject watcher;
    QObject::connect(controller(), &Controller::updated, &watcher, [&, this] {
        pinSeen = pinSeen || buy().pinAsked;
        // The first redraw after the PIN: the node wallet's balance is being read.
        if (!pinSeen || buy().pinAsked || retapped || buy().transferStatus != 0)
            return;
        retapped = true;
        keys()->onTransferInit(Flow::Buy); // what the 10 s refresh does
        enabledMeanwhile = step->sendButton()->isEnabled();
        async::startDetached(keys()->onTransfer(Flow::Buy), QStringLiteral("second tap"));
    });

    click(step->sendButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return buy().onSecondStep; }));
    ASSERT_TRUE(retapped);
    EXPECT_FALSE(enabledMeanwhile);
    EXPECT_EQ(pinSheet(), nullptr);
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), shown);
}

// Closing the PIN sheet sends nothing and leaves "Send" as it was.
TEST_F(NodeKeysTest, ARefusedPinChangesNothing)
{
    const Wallet payer = addPayWallet("40");
    openOnNodeWallet("0");
    KeyDialog *dialog = openBuyDialog();
    ASSERT_NE(dialog, nullptr);
    const BigInt payerBefore = net.coinBalance(9898, payer.walletAddress);
    click(dialog->transferStep()->sendButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    click(pinSheet()->header()->backButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() == nullptr; }));
    flush();
    EXPECT_EQ(buy().transferStatus, 0);
    EXPECT_FALSE(buy().onSecondStep);
    EXPECT_TRUE(buy().payWalletSufficient);
    EXPECT_TRUE(dialog->transferStep()->sendButton()->isEnabled());
    EXPECT_EQ(net.coinBalance(9898, payer.walletAddress), payerBefore);
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), BigInt(0));
}

// A failed quote is no price of 0: the plan cannot be selected and says why.
TEST_F(NodeKeysTest, AFailedQuoteBlocksThePlan)
{
    addPayWallet("40");
    net.node().setKeyPrices(QJsonObject{{"lite", plan("100000000000", "25", "1", "1")}});
    openOnNodeWallet("0");
    controller()->runEntry(NodeEntry::Buy);
    ASSERT_TRUE(spinUntil([this] { return topContent<PlanDialog>() != nullptr; }));
    PlanDialog *plans = topContent<PlanDialog>();
    flush();
    EXPECT_FALSE(plans->selectButton()->isEnabled());
    EXPECT_EQ(plans->blocked()->text(), node_keys::kQuoteFailed);
    EXPECT_FALSE(buy().planPrice.has_value());
    EXPECT_FALSE(buy().amounts.has_value());
    ASSERT_EQ(plans->cards().size(), 1);
    EXPECT_TRUE(plans->cards().first()->findChild<QLabel *>("planPrice")->text().startsWith("Price: - BRV"));
}

// A plan whose quote fails keeps the service's own "brv"; one far past the
// bounds (a million-digit expansion) is drawn as no number, at once, and
// prices nothing.
TEST_F(NodeKeysTest, AServicePriceFarPastTheBoundsIsNoPrice)
{
    addPayWallet("40");
    QJsonObject lite = plan("100000000000", "25", "1", "1");
    lite.insert("brv", "1e1000000");
    net.node().setKeyPrices(QJsonObject{{"lite", lite}});
    openOnNodeWallet("0");
    controller()->runEntry(NodeEntry::Buy);
    ASSERT_TRUE(spinUntil([this] { return topContent<PlanDialog>() != nullptr; }));
    PlanDialog *plans = topContent<PlanDialog>();
    ASSERT_TRUE(spinUntil([plans] { return plans->cards().size() == 1; }));
    flush();
    const QString price = plans->cards().first()->findChild<QLabel *>("planPrice")->text();
    EXPECT_TRUE(price.startsWith("Price: 0 BRV")) << price.toStdString();
    EXPECT_FALSE(buy().planPrice.has_value());
}

// A top-up on its way is remembered before it leaves and named while the
// step waits for it: the line gives its hash and no Send is offered.
TEST_F(NodeKeysTest, ATopUpOnItsWayIsNamedAndNotPaidAgain)
{
    addPayWallet("40");
    openOnNodeWallet("0");
    KeyDialog *dialog = openBuyDialog();
    ASSERT_NE(dialog, nullptr);
    sendWithTheMinerHeld(dialog);
    ASSERT_TRUE(spinUntil([this] { return !buy().waitingFor.isEmpty(); }));
    const QString hash = buy().waitingFor;
    EXPECT_EQ(node_keys::PendingTopUps::of(nodeAddress).value_or(node_keys::PendingTopUp{}).hash, hash);
    EXPECT_EQ(buy().transferStatus, 1);
    EXPECT_FALSE(buy().onSecondStep);
    EXPECT_EQ(dialog->transferStep()->note()->text(), node_keys::waitingText(hash));
    EXPECT_TRUE(dialog->transferStep()->note()->text().contains(hash.left(8) + "..." + hash.right(8)));
    // A payment on its way reads in the pending colour, drawn through the palette.
    EXPECT_EQ(dialog->transferStep()->note()->palette().color(QPalette::WindowText), AppColors::appGolden);
    EXPECT_EQ(dialog->transferStep()->note()->styleSheet(), QString());
    EXPECT_FALSE(dialog->transferStep()->sendButton()->isVisible()); // never sent twice
    flush();
    saveRender(*window, "node_key_waiting_for_top_up");
}

// The last price asked is the one shown: an older answer that comes late is
// dropped instead of overwriting the newer one.
TEST_F(NodeKeysTest, TheLastPriceAskedIsTheOneShown)
{
    addPayWallet("40");
    openOnNodeWallet("0");
    keys()->setRefreshInterval(std::chrono::hours(1)); // only the asks below
    ASSERT_NE(openBuyDialog(), nullptr);
    const auto served = serveTwoPrices(400, 0); // the first one asked answers last
    async::startDetached(keys()->getNodePrice(Flow::Buy), "price");
    ASSERT_TRUE(spinUntil([served] { return *served >= 1; }));
    async::startDetached(keys()->getNodePrice(Flow::Buy), "price");
    const BigInt newest = quote("4");
    ASSERT_TRUE(spinUntil([this, newest] { return buy().planPrice == newest; }));
    QTest::qWait(600); // the older answer has come
    // (The dialog's own opening may still ask once more: a third ask is newer.)
    EXPECT_GE(*served, 2);
    EXPECT_EQ(buy().planPrice, newest);
    EXPECT_EQ(buy().amounts->required, newest + coins("2"));
}

// A plan chosen while the price of the one before is read keeps its own
// price: the late answer priced the plan left meanwhile.
TEST_F(NodeKeysTest, APriceReadForAPlanLeftMeanwhileIsDropped)
{
    stake_test::StakeNodeProxy node(net.chain().rpcUrl());
    reachOwnChainThrough(node.url());
    addPayWallet("40");
    openOnNodeWallet("0.5");
    keys()->setRefreshInterval(std::chrono::hours(1)); // only the asks below
    controller()->runEntry(NodeEntry::Buy);
    ASSERT_TRUE(spinUntil([this] { return topContent<PlanDialog>() != nullptr; }));
    PlanDialog *plans = topContent<PlanDialog>();
    ASSERT_TRUE(spinUntil([plans] { return plans->cards().size() == 2 && plans->selectButton()->isEnabled(); }));
    // The opening's own two asks (the plans, then one after the balance) are answered.
    ASSERT_TRUE(spinUntil([this] { return net.makerApi().requests(kPricePath).size() >= 2; }));
    QTest::qWait(300);
    const BigInt lite = quote("3");
    const qsizetype asked = net.makerApi().requests(kPricePath).size();
    node.setCallDelayMs(800); // the router's quote is held at the node
    keys()->choosePlan(1);
    ASSERT_EQ(buy().keyType, "Trial");
    async::startDetached(keys()->getNodePrice(Flow::Buy), "price");
    ASSERT_TRUE(spinUntil([this, asked] { return net.makerApi().requests(kPricePath).size() > asked; }));
    QTest::qWait(300); // the plans are in; the Trial's quote is on its way
    keys()->choosePlan(0);
    ASSERT_EQ(buy().keyType, "Lite");
    EXPECT_EQ(buy().planPrice, lite);
    // Longer than the quote is held: the Lite keeps its own price throughout.
    bool kept = true;
    for (int i = 0; i < 20 && kept; ++i) {
        QTest::qWait(100);
        kept = buy().planPrice == lite;
    }
    EXPECT_TRUE(kept);
    EXPECT_EQ(buy().amounts->required, lite + coins("2"));
    node.setCallDelayMs(0);
}

// A price service slower than the asks: an answer that comes while a newer
// ask is still on its way is shown, then the newer one replaces it.
TEST_F(NodeKeysTest, AnAnswerIsShownWhileANewerAskIsOnItsWay)
{
    addPayWallet("40");
    openOnNodeWallet("0");
    keys()->setRefreshInterval(std::chrono::hours(1)); // only the asks below
    ASSERT_NE(openBuyDialog(), nullptr);
    const auto served = serveTwoPrices(300, 3000); // the newer one answers well after the older
    async::startDetached(keys()->getNodePrice(Flow::Buy), "price");
    ASSERT_TRUE(spinUntil([served] { return *served >= 1; }));
    async::startDetached(keys()->getNodePrice(Flow::Buy), "price");
    const BigInt older = quote("9");
    ASSERT_TRUE(spinUntil([this, older] { return buy().planPrice == older; }));
    EXPECT_GE(*served, 2);
    const BigInt newest = quote("4");
    ASSERT_TRUE(spinUntil([this, newest] { return buy().planPrice == newest; }));
}

// The purchase request: a refusal replaces only the captcha; the accepted
// one carries the body in the service's order with one Content-Type, once
// per tap, and the bought key shows on the node wallet.
TEST_F(NodeKeysTest, PurchaseBodyRefusalAndOneRequestPerTap)
{
    addPayWallet("40");
    openOnNodeWallet("20");
    KeyDialog *dialog = openBuyDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(buy().nodeWalletFunded);
    ASSERT_TRUE(dialog->transferStep()->nextButton()->isVisible());
    click(dialog->transferStep()->nextButton());
    ASSERT_TRUE(spinUntil([this] { return buy().onSecondStep; }));
    ASSERT_TRUE(captchaShown());
    PurchaseStep *step = dialog->purchaseStep();
    const QString password = testing_support::LocalNodeRewards::passwordOf(QString::number(nodeId));
    type(step->passwordField(), password);
    type(step->captchaField(), "WRONG");
    ASSERT_TRUE(step->action()->isEnabled());
    const QByteArray firstImage = *controller()->captchaImage();

    click(step->action());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return toast() == "Invalid captcha"; }));
    flush();
    EXPECT_EQ(step->captchaField()->text(), "");
    EXPECT_EQ(step->passwordField()->text(), password);
    EXPECT_FALSE(step->action()->isEnabled());
    ASSERT_TRUE(captchaShown());
    EXPECT_NE(*controller()->captchaImage(), firstImage); // a new picture, a new answer
    EXPECT_TRUE(net.node().keys().purchases().isEmpty());

    type(step->captchaField(), captchaAnswer());
    click(step->action());
    // A second tap finds the step waiting for the PIN: on the button, or on
    // the PIN sheet when that came up first.
    if (!clickIfShown(step->action()))
        clickCovered(step->action());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return topContent<ui::TrxCompleteView>() != nullptr; }));
    const auto requests = net.node().requests("key/buyNewKey");
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.last().header("Content-Type"), "application/json");
    EXPECT_EQ(QString::fromUtf8(requests.last().body),
              QStringLiteral(R"({"walletID":%1,"walletPass":"%2","keyType":"lite","key":"%3","captchaValue":"%4"})")
                  .arg(nodeId)
                  .arg(password, *controller()->captchaKey(), net.node().captchaAnswer(*controller()->captchaKey())));
    ASSERT_EQ(net.node().keys().purchases().size(), 1);
    EXPECT_EQ(net.node().keys().purchases().first().keyType, "lite");
    EXPECT_TRUE(spinUntil([this] { return keys()->keyDialogEntry(Flow::Buy) == nullptr; }));
    EXPECT_TRUE(buy().prices.isEmpty()); // the close reset the flow
    ASSERT_TRUE(spinUntil([this] { return node_wallets::textOf(entry(), "walletBuyKey") == "true"; }));
}

// A refresh of the same prices between the press and the release of a
// click on a plan card leaves the card in place: the click chooses it.
TEST_F(NodeKeysTest, ARefreshDuringAClickOnAPlanKeepsTheClick)
{
    addPayWallet("40");
    openOnNodeWallet("0.5");
    controller()->runEntry(NodeEntry::Buy);
    ASSERT_TRUE(spinUntil([this] { return topContent<PlanDialog>() != nullptr; }));
    PlanDialog *plans = topContent<PlanDialog>();
    ASSERT_TRUE(spinUntil([plans] { return plans->cards().size() == 2 && plans->selectButton()->isEnabled(); }));
    QWidget *trial = plans->cards().at(1);
    const QPoint at = trial->mapTo(window.get(), trial->rect().center());
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    controller()->update();
    flush();
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    flush();
    EXPECT_EQ(buy().keyType, "Trial");
}

// The user's road through the real widgets: "Buy" on the node wallet's pane,
// the plan, "Send" with the PIN typed, the password and captcha typed, "Buy"
// with the PIN; the transfer on chain and the key on the stand-in.
TEST_F(NodeKeysTest, AKeyIsBoughtThroughBothStepsByTheUser)
{
    const Wallet payer = addPayWallet("40");
    openOnNodeWallet("0.5");
    QPushButton *buyButton = nullptr;
    ASSERT_TRUE(spinUntil([this, &buyButton] {
        for (auto *b : nav().currentPage()->findChildren<QPushButton *>("buyButton"))
            if (b->isVisible() && b->isEnabled())
                buyButton = b;
        return buyButton != nullptr;
    }));
    const qint64 liteStock = run(controller()->nodeService()->getStock());
    click(buyButton);
    ASSERT_TRUE(spinUntil([this] { return topContent<PlanDialog>() != nullptr; }));
    PlanDialog *plans = topContent<PlanDialog>();
    ASSERT_TRUE(spinUntil([plans] { return plans->cards().size() == 2 && plans->selectButton()->isEnabled(); }));
    flush();
    saveRender(*window, "node_key_plans");
    click(plans->cards().at(1)); // Trial, then back to Lite
    ASSERT_TRUE(spinUntil([this] { return buy().keyType == "Trial"; }));
    click(topContent<PlanDialog>()->cards().at(0));
    ASSERT_TRUE(spinUntil([this] { return buy().keyType == "Lite"; }));
    click(topContent<PlanDialog>()->selectButton());
    ASSERT_TRUE(spinUntil([this] { return topContent<KeyDialog>() != nullptr; }));
    KeyDialog *dialog = topContent<KeyDialog>();
    keys()->setSentDelay(std::chrono::milliseconds(10));
    // The price and the payer's balance come from the chain: slow on a loaded machine.
    ASSERT_TRUE(spinUntil([dialog] { return dialog->transferStep()->sendButton()->isEnabled(); }));
    flush();
    saveRender(*window, "node_key_buy_send");
    const BigInt topUp = buy().amounts->transfer;
    EXPECT_EQ(topUp, quote("3") + coins("1.5"));

    click(dialog->transferStep()->sendButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return buy().onSecondStep; }));
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), coins("0.5") + topUp);
    ASSERT_TRUE(captchaShown());
    PurchaseStep *step = dialog->purchaseStep();
    type(step->passwordField(), testing_support::LocalNodeRewards::passwordOf(QString::number(nodeId)));
    type(step->captchaField(), captchaAnswer());
    ASSERT_TRUE(step->action()->isEnabled());
    saveRender(*window, "node_key_buy_key");
    click(step->action());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return topContent<ui::TrxCompleteView>() != nullptr; }));
    ASSERT_EQ(net.node().keys().purchases().size(), 1);
    EXPECT_EQ(net.node().keys().purchases().first().walletId, QString::number(nodeId));
    EXPECT_TRUE(net.coinBalance(9898, payer.walletAddress) < coins("40") - topUp);
    // The stand-in sold the key: paid from the node wallet (the price, and the
    // payment's fee, of the price + 2 it held), one Lite fewer on the node
    // contract, bound to the node wallet.
    const BigInt left = net.coinBalance(9898, nodeAddress);
    EXPECT_TRUE(left < coins("2") && left > coins("1.999")) << eth::formatUnits(left, 18).toStdString();
    EXPECT_EQ(run(controller()->nodeService()->getStock()), liteStock - 1);
    EXPECT_EQ(run(controller()->nodeService()->getNodeKeyType(nodeAddress)), 1);
    EXPECT_EQ(net.chain().receipt(net.node().keys().purchases().first().hash).value("status").toString(), "0x1");
    ASSERT_TRUE(spinUntil([this] { return node_wallets::textOf(entry(), "walletBuyKey") == "true"; }));
    click(topContent<ui::TrxCompleteView>()->findChild<QAbstractButton *>("closeButton"));
    ASSERT_TRUE(spinUntil([this] { return topContent<ui::TrxCompleteView>() == nullptr; }));
}

// "Renew Key" on an expired key: its plan from the node contract, the
// renewal price, a captcha at once; the renewal request has no "keyType".
TEST_F(NodeKeysTest, RenewDialogShowsTheKeysPlanAndRenews)
{
    KeyDialog *dialog = openRenewDialog(2);
    ASSERT_NE(dialog, nullptr);
    const NodeKeys::State &renew = keys()->state(Flow::Renew);
    ASSERT_TRUE(spinUntil([&renew] { return renew.amounts.has_value() && renew.payWalletBalance.value_or(0) > BigInt(0); }));
    ASSERT_TRUE(captchaShown());
    flush();
    EXPECT_EQ(dialog->thirdItem()->text(), "Trial");
    EXPECT_EQ(renew.amounts->required, quote("0.5") + coins("2"));
    EXPECT_TRUE(dialog->priceChip()->text().endsWith("BRV ($2)")) << dialog->priceChip()->text().toStdString();
    ASSERT_TRUE(dialog->transferStep()->nextButton()->isVisible());
    saveRender(*window, "node_key_renew");
    click(dialog->transferStep()->nextButton());
    ASSERT_TRUE(spinUntil([&renew] { return renew.onSecondStep; }));
    PurchaseStep *step = dialog->purchaseStep();
    type(step->passwordField(), "short");
    EXPECT_EQ(step->message()->text(), node_keys::kEnterValidPassword);
    step->passwordField()->clear();
    type(step->passwordField(), testing_support::LocalNodeRewards::passwordOf(QString::number(nodeId)));
    ASSERT_TRUE(captchaShown());
    type(step->captchaField(), captchaAnswer());
    click(step->action());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return topContent<ui::TrxCompleteView>() != nullptr; }));
    const QJsonObject body = QJsonDocument::fromJson(net.node().requests("key/reNewKey").last().body).object();
    EXPECT_FALSE(body.contains("keyType"));
    ASSERT_EQ(net.node().keys().purchases().size(), 1);
    EXPECT_EQ(net.node().keys().purchases().first().path, "key/reNewKey");
}

// What the user confirmed is what is sent: a quote that fails, or a price
// that moves, while the PIN sheet is open sends nothing and says which, and
// the dialog shows the price its amounts then use; the next Send sends the
// amount then shown, and the node wallet's balance follows it on chain.
TEST_F(NodeKeysTest, APriceThatFailsOrMovesWhileThePinIsAskedSendsNothing)
{
    const Wallet payer = addPayWallet("40");
    openOnNodeWallet("0");
    keys()->setRefreshInterval(std::chrono::hours(1)); // only the asks below
    keys()->setSentDelay(std::chrono::milliseconds(10));
    KeyDialog *dialog = openBuyDialog();
    ASSERT_NE(dialog, nullptr);
    TransferStep *step = dialog->transferStep();
    ASSERT_TRUE(step->sendButton()->isEnabled());
    const BigInt payerBefore = net.coinBalance(9898, payer.walletAddress);
    const auto sendWhile = [&](const char *brvn) {
        click(step->sendButton());
        ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
        servePrice(brvn);
        run(keys()->getNodePrice(Flow::Buy));
        typePin(kPin);
        ASSERT_TRUE(spinUntil([this] { return !buy().pinAsked; }));
        flush();
    };

    sendWhile("100000000000"); // a quote the router cannot give
    EXPECT_EQ(toast(), node_keys::kPriceUnread);
    EXPECT_EQ(buy().transferStatus, 0);
    EXPECT_FALSE(buy().amounts.has_value());
    EXPECT_FALSE(step->sendButton()->isEnabled());
    EXPECT_TRUE(dialog->priceChip()->text().startsWith("Price: - BRV")) << dialog->priceChip()->text().toStdString();

    servePrice("3");
    run(keys()->getNodePrice(Flow::Buy));
    ASSERT_TRUE(spinUntil([step] { return step->sendButton()->isEnabled(); }));
    sendWhile("4"); // the price moves
    EXPECT_EQ(toast(), node_keys::kPriceMoved);
    const BigInt price = quote("4");
    EXPECT_EQ(buy().amounts->required, price + coins("2"));
    EXPECT_EQ(net.coinBalance(9898, payer.walletAddress), payerBefore);
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), BigInt(0));
    // The price beside the transfer is the one that transfer is sized on.
    EXPECT_EQ(dialog->priceChip()->text(), "Price: " + node_keys::text4(price) + " BRV ($25)");
    EXPECT_EQ(step->amount()->text(), "BRV: " + node_keys::text4(price + coins("2")));
    EXPECT_EQ(dialog->balanceChip()->text(), "BRV: 0.0000");
    saveRender(*window, "node_key_after_refused_send");

    // At the price shown now, the top-up shown is sent; once it has landed
    // the node wallet's balance shows what the chain holds.
    ASSERT_TRUE(spinUntil([step] { return step->sendButton()->isEnabled(); }));
    const BigInt shown = buy().amounts->transfer;
    click(step->sendButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return buy().onSecondStep; }));
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), shown);
    // What the node wallet holds is cut, never rounded up.
    const QString held = "BRV: " + node_wallets::heldText(eth::formatUnits(shown, 18));
    ASSERT_TRUE(spinUntil([dialog, held] { return dialog->balanceChip()->text() == held; }));
    flush();
    saveRender(*window, "node_key_after_top_up");
}

// The top-up is sized on the node wallet's balance on chain as Send runs,
// which may differ from the one listed when the step was drawn: funded in
// part meanwhile, exactly what it misses is sent; holding less than listed,
// nothing is sent and the step shows what it misses now for another Send.
struct ChainBalanceCase
{
    const char *name;
    const char *listed;  // the node wallet's coins as the list reads them
    const char *onChain; // its coins as Send runs
    bool sent;
};
void PrintTo(const ChainBalanceCase &c, std::ostream *out)
{
    *out << c.name;
}

class NodeKeysChainBalanceTest : public NodeKeysTest, public ::testing::WithParamInterface<ChainBalanceCase>
{};

TEST_P(NodeKeysChainBalanceTest, TheTopUpIsWhatTheChainBalanceMisses)
{
    const ChainBalanceCase &c = GetParam();
    const Wallet payer = addPayWallet("40");
    openOnNodeWallet(c.listed);
    keys()->setRefreshInterval(std::chrono::hours(1)); // only the reads of Send
    keys()->setSentDelay(std::chrono::milliseconds(10));
    KeyDialog *dialog = openBuyDialog();
    ASSERT_NE(dialog, nullptr);
    TransferStep *step = dialog->transferStep();
    ASSERT_TRUE(step->sendButton()->isEnabled());
    const BigInt required = buy().amounts->required;
    ASSERT_EQ(buy().amounts->transfer, required - coins(c.listed));
    net.chain().rpc("evm_setAccountBalance", {nodeAddress, eth::toQuantity(coins(c.onChain))});
    const BigInt payerBefore = net.coinBalance(9898, payer.walletAddress);

    click(step->sendButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    if (c.sent) {
        ASSERT_TRUE(spinUntil([this] { return buy().onSecondStep; }));
        EXPECT_EQ(net.coinBalance(9898, nodeAddress), required);
        return;
    }
    ASSERT_TRUE(spinUntil([this] { return toast() == node_keys::kNodeBalanceMoved; }));
    flush();
    EXPECT_EQ(net.coinBalance(9898, payer.walletAddress), payerBefore);
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), coins(c.onChain));
    EXPECT_EQ(buy().transferStatus, 0);
    EXPECT_EQ(buy().amounts->transfer, required - coins(c.onChain));
    EXPECT_EQ(step->amount()->text(), "BRV: " + node_keys::text4(required - coins(c.onChain)));
    EXPECT_TRUE(step->sendButton()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(NodeKeys, NodeKeysChainBalanceTest,
                         ::testing::Values(ChainBalanceCase{"PartlyFundedMeanwhile", "1", "1.5", true},
                                           ChainBalanceCase{"LessThanListed", "1.5", "0.5", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A key whose plan the node contract does not know (0) still opens the
// renew dialog: no plan, no price, nothing to send, and why.
TEST_F(NodeKeysTest, RenewWithoutAPlanOpensItsDialogWithoutOne)
{
    KeyDialog *dialog = openRenewDialog(0);
    ASSERT_NE(dialog, nullptr);
    const NodeKeys::State &renew = keys()->state(Flow::Renew);
    ASSERT_TRUE(spinUntil([&renew] { return !renew.prices.isEmpty(); }));
    flush();
    EXPECT_EQ(renew.keyType, "");
    EXPECT_FALSE(renew.amounts.has_value());
    EXPECT_FALSE(dialog->thirdItem()->isVisible());
    EXPECT_TRUE(dialog->priceChip()->text().startsWith("Price: - BRV")) << dialog->priceChip()->text().toStdString();
    EXPECT_EQ(dialog->transferStep()->note()->text(), node_keys::kNoPlan);
    EXPECT_EQ(dialog->transferStep()->note()->palette().color(QPalette::WindowText),
              brevane_theme::theme().colorScheme.error);
    EXPECT_FALSE(dialog->transferStep()->nextButton()->isVisible());
    EXPECT_FALSE(dialog->transferStep()->sendButton()->isEnabled());
}

// The service's prices as received and as text: a number as its shortest
// text, a text with a tag as the tag, on the plan cards and the price chip.
TEST_F(NodeKeysTest, PricesFromTheServiceShowAsTheirText)
{
    addPayWallet("40");
    servePrice("3", 19.99, "<b>9</b>");
    openOnNodeWallet("0");
    controller()->runEntry(NodeEntry::Buy);
    ASSERT_TRUE(spinUntil([this] { return topContent<PlanDialog>() != nullptr; }));
    PlanDialog *plans = topContent<PlanDialog>();
    ASSERT_TRUE(spinUntil([plans] { return plans->cards().size() == 2 && plans->selectButton()->isEnabled(); }));
    auto *lite = plans->cards().at(0)->findChild<QLabel *>("planPrice");
    auto *trial = plans->cards().at(1)->findChild<QLabel *>("planPrice");
    EXPECT_TRUE(lite->text().endsWith(" BRV ($19.99)")) << lite->text().toStdString();
    EXPECT_TRUE(trial->text().endsWith(" BRV ($<b>9</b>)")) << trial->text().toStdString();
    EXPECT_EQ(trial->textFormat(), Qt::PlainText);
    EXPECT_EQ(plans->findChild<QLabel *>("referCode")->textFormat(), Qt::PlainText);
    click(plans->selectButton());
    ASSERT_TRUE(spinUntil([this] { return topContent<KeyDialog>() != nullptr; }));
    KeyDialog *dialog = topContent<KeyDialog>();
    EXPECT_TRUE(dialog->priceChip()->text().endsWith(" BRV ($19.99)")) << dialog->priceChip()->text().toStdString();
    EXPECT_EQ(dialog->priceChip()->textFormat(), Qt::PlainText);
}

// The password shown once at a node wallet's creation is the one its key
// purchase is accepted with.
TEST_F(NodeKeysTest, ACreatedNodeWalletsPasswordBuysItsKey)
{
    addPayWallet("40");
    signInStored();
    openNode();
    ASSERT_TRUE(spinUntil([this] { return controller()->totalUnclaimed().has_value(); }));
    run(controller()->createNewWallet());
    auto *created = topContent<node_account::PasswordDialog>();
    ASSERT_NE(created, nullptr);
    const QString password = created->password()->text();
    click(created->agreeRow());
    click(created->copyButton());
    click(created->closeButton());
    const QString id = node_wallets::textOf(controller()->nodeWallets().last(), "walletID");
    net.transferCoin(9898, LocalNode::walletAddress(id.toInt()), coins("20"), 4);
    run(controller()->getNodeWallets());
    const auto listed = [this, id] {
        for (const QVariantMap &e : controller()->nodeWallets())
            if (node_wallets::textOf(e, "walletID") == id)
                return node_wallets::textOf(e, "balBRV");
        return QString();
    };
    ASSERT_TRUE(spinUntil([&listed] { return listed().startsWith("20"); }));
    controller()->selectNodeWallet(id);

    KeyDialog *dialog = openBuyDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->transferStep()->nextButton()->isVisible());
    click(dialog->transferStep()->nextButton());
    ASSERT_TRUE(spinUntil([this] { return buy().onSecondStep; }));
    ASSERT_TRUE(captchaShown());
    PurchaseStep *step = dialog->purchaseStep();
    type(step->passwordField(), password);
    type(step->captchaField(), captchaAnswer());
    click(step->action());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return topContent<ui::TrxCompleteView>() != nullptr; }));
    ASSERT_EQ(net.node().keys().purchases().size(), 1);
    EXPECT_EQ(net.node().keys().purchases().first().walletId, id);
}

// A node wallet without a valid address is never offered to be paid: its
// balance is never read (nor shown as 0), the buy dialog shows no QR code,
// and its step offers no Send, saying why.
TEST_F(NodeKeysTest, ANodeWalletWithoutAValidAddressIsNeverPaid)
{
    addPayWallet("40");
    QJsonArray wallets = net.node().wallets();
    wallets.append(QJsonObject{{"walletID", nodeId}, {"walletAddress", "0x12"}, {"walletBuyKey", false}});
    net.node().setWallets(wallets);
    signInStored();
    openNode();
    // Its balance cannot be read: the balance run passes it and shows none.
    ASSERT_TRUE(spinUntil([this] { return !entry().isEmpty() && !controller()->balancesLoading(); }));
    EXPECT_FALSE(entry().contains("balBRV"));
    controller()->selectNodeWallet(QString::number(nodeId));
    controller()->runEntry(NodeEntry::Buy);
    ASSERT_TRUE(spinUntil([this] { return topContent<PlanDialog>() != nullptr; }));
    ASSERT_TRUE(spinUntil([this] { return topContent<PlanDialog>()->selectButton()->isEnabled(); }));
    click(topContent<PlanDialog>()->selectButton());
    ASSERT_TRUE(spinUntil([this] { return topContent<KeyDialog>() != nullptr; }));
    KeyDialog *dialog = topContent<KeyDialog>();
    EXPECT_EQ(dialog->qrCode(), nullptr);
    EXPECT_NE(dialog->findChild<QLabel *>("invalidAddress"), nullptr);
    // No amount without its balance: nothing to send, and the step says why.
    ASSERT_TRUE(spinUntil([&] { return dialog->transferStep()->note()->text() == node_keys::kNoNodeAddress; }));
    EXPECT_FALSE(dialog->transferStep()->sendButton()->isEnabled());
    EXPECT_FALSE(buy().amounts.has_value());
    EXPECT_EQ(pinSheet(), nullptr);
    EXPECT_EQ(buy().transferStatus, 0);
}

// A quote that failed is asked again by the re-pricing, also after the plan
// dialog was closed and "Buy" pressed again: once the router quotes, the
// card shows the price and "Select" opens the buy dialog at that price.
TEST_F(NodeKeysTest, AFailedCardQuoteIsRetriedUntilThePlanCanBeSelected)
{
    addPayWallet("40");
    net.node().setKeyPrices(QJsonObject{{"lite", plan("100000000000", "25", "1", "1")}});
    openOnNodeWallet("0");
    keys()->setRefreshInterval(std::chrono::milliseconds(100));
    const auto openPlans = [this] {
        controller()->runEntry(NodeEntry::Buy);
        EXPECT_TRUE(spinUntil([this] { return topContent<PlanDialog>() != nullptr; }));
        return topContent<PlanDialog>();
    };
    PlanDialog *plans = openPlans();
    ASSERT_NE(plans, nullptr);
    const qsizetype asked = net.makerApi().requests(kPricePath).size();
    ASSERT_TRUE(spinUntil([this, asked] { return net.makerApi().requests(kPricePath).size() > asked + 2; }));
    flush();
    EXPECT_EQ(plans->blocked()->text(), node_keys::kQuoteFailed);
    EXPECT_FALSE(plans->selectButton()->isEnabled());
    click(plans->findChild<QAbstractButton *>("closeButton"));
    ASSERT_TRUE(spinUntil([this] { return topContent<PlanDialog>() == nullptr; }));
    plans = openPlans();
    ASSERT_NE(plans, nullptr);
    EXPECT_FALSE(plans->selectButton()->isEnabled());

    net.node().setKeyPrices(QJsonObject{{"lite", plan("3", "25", "1", "1")}});
    ASSERT_TRUE(spinUntil([plans] { return plans->selectButton()->isEnabled(); }));
    const QString price = "Price: " + node_keys::text4(quote("3")) + " BRV ($25)";
    ASSERT_EQ(plans->cards().size(), 1);
    EXPECT_EQ(plans->cards().first()->findChild<QLabel *>("planPrice")->text(), price);
    EXPECT_EQ(plans->blocked()->text(), "");
    saveRender(*window, "node_key_plan_recovered");
    click(plans->selectButton());
    ASSERT_TRUE(spinUntil([this] { return topContent<KeyDialog>() != nullptr; }));
    KeyDialog *dialog = topContent<KeyDialog>();
    flush();
    EXPECT_EQ(dialog->priceChip()->text(), price);
    EXPECT_EQ(buy().planPrice, quote("3"));
}

// The renew dialog opened while its plan cannot be quoted shows no price
// and sends nothing; the re-pricing asks again, and the quote it gets fills
// the price chip and the amounts.
TEST_F(NodeKeysTest, AFailedRenewQuoteIsRetriedWhileTheDialogIsOpen)
{
    addPayWallet("40");
    net.node().setKeyPrices(QJsonObject{{"trial", plan("1", "5", "100000000000", "2")}});
    net.node().keys().setKeyType(nodeAddress, 2);
    openOnNodeWallet("0", true);
    keys()->setRefreshInterval(std::chrono::milliseconds(100));
    controller()->runEntry(NodeEntry::RenewKey);
    ASSERT_TRUE(spinUntil([this] { return topContent<KeyDialog>() != nullptr; }));
    KeyDialog *dialog = topContent<KeyDialog>();
    const NodeKeys::State &renew = keys()->state(Flow::Renew);
    flush();
    EXPECT_TRUE(dialog->priceChip()->text().startsWith("Price: - BRV")) << dialog->priceChip()->text().toStdString();
    EXPECT_EQ(dialog->transferStep()->note()->text(), node_keys::kQuoteFailed);
    EXPECT_FALSE(dialog->transferStep()->sendButton()->isEnabled());

    net.node().setKeyPrices(QJsonObject{{"trial", plan("1", "5", "0.5", "2")}});
    ASSERT_TRUE(spinUntil([&renew] { return renew.amounts.has_value(); }));
    flush();
    EXPECT_EQ(dialog->priceChip()->text(), "Price: " + node_keys::text4(quote("0.5")) + " BRV ($2)");
    EXPECT_EQ(renew.amounts->required, quote("0.5") + coins("2"));
    EXPECT_EQ(dialog->transferStep()->note()->text(), "");
}

// From the tap on Send until its transfer, the paying wallet is the one
// confirmed: while the node wallet's balance is read after the PIN, the
// selector is off and opens no chooser; that wallet alone pays, once.
TEST_F(NodeKeysTest, TheWalletConfirmedAtSendIsTheOneThatPays)
{
    const Wallet payer = addPayWallet("40", "first");
    const Wallet other = addPayWallet("40", "second");
    openOnNodeWallet("0");
    keys()->setRefreshInterval(std::chrono::hours(1));
    keys()->setSentDelay(std::chrono::milliseconds(10));
    KeyDialog *dialog = openBuyDialog();
    ASSERT_NE(dialog, nullptr);
    TransferStep *step = dialog->transferStep();
    ASSERT_EQ(buy().payWallet->walletAddress, payer.walletAddress);
    ASSERT_TRUE(step->walletSelector()->isEnabled());
    const BigInt shown = buy().amounts->transfer;
    bool pinSeen = false;
    bool tried = false;
    bool selectorOff = false;
    bool chooserSeen = false;
    QObject watcher;
    QObject::connect(controller(), &Controller::updated, &watcher, [&, this] {
        pinSeen = pinSeen || buy().pinAsked;
        chooserSeen = chooserSeen || keys()->walletChooserEntry(Flow::Buy) != nullptr;
        // The first redraw after the PIN: the node wallet's balance is being read.
        if (!pinSeen || buy().pinAsked || tried || buy().transferStatus != 0)
            return;
        tried = true;
        selectorOff = !step->walletSelector()->isEnabled();
        async::startDetached(keys()->selectWallet(Flow::Buy), QStringLiteral("wallet picked meanwhile"));
    });

    click(step->sendButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    EXPECT_FALSE(step->walletSelector()->isEnabled());
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return buy().onSecondStep; }));
    ASSERT_TRUE(tried);
    EXPECT_TRUE(selectorOff);
    EXPECT_FALSE(chooserSeen);
    EXPECT_EQ(keys()->walletChooserEntry(Flow::Buy), nullptr);
    EXPECT_EQ(buy().payWallet->walletAddress, payer.walletAddress);
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), shown);
    EXPECT_EQ(net.coinBalance(9898, other.walletAddress), coins("40"));
    EXPECT_LT(net.coinBalance(9898, payer.walletAddress), coins("40") - shown);
}

// A top-up on its way is remembered for its node wallet from before its
// broadcast: the next opening (of the dialog, of the node screen, of the
// wallet after a restart) shows it first and names it instead of offering
// Send, a Send asked for anyway pays nothing, and once it is mined the plans
// follow. One payment, also when the dialog closed while the node still held
// the broadcast's answer.
struct ReopenCase
{
    const char *name;
    bool heldBroadcast; // closed while the node holds the broadcast, which it answers after the reopening
    bool leaveScreen;   // the node screen is left and opened again, not only the dialog
    bool restart;       // the wallet is started again
};
void PrintTo(const ReopenCase &c, std::ostream *out)
{
    *out << c.name;
}

class NodeKeysReopenTest : public NodeKeysTest, public ::testing::WithParamInterface<ReopenCase>
{};

TEST_P(NodeKeysReopenTest, TheNextOpeningWaitsForTheTopUpOnItsWay)
{
    const ReopenCase &c = GetParam();
    testing_support::HeldNode node(net.chain().rpcUrl(), [&c](const QString &method, const QJsonArray &) {
        return c.heldBroadcast && method == QLatin1String("eth_sendRawTransaction");
    });
    reachOwnChainThrough(node.url());
    const Wallet payer = addPayWallet("40");
    openOnNodeWallet("0");
    KeyDialog *dialog = openBuyDialog();
    ASSERT_NE(dialog, nullptr);
    const BigInt shown = buy().amounts->transfer;
    sendWithTheMinerHeld(dialog);
    if (c.heldBroadcast) {
        ASSERT_TRUE(spinUntil([&] { return node.heldCalls() == 1; }));
        // Its first broadcast, in words: the dialog may be left meanwhile.
        flush();
        EXPECT_EQ(dialog->transferStep()->note()->text(), flows::WriteWait::sendingNote(node_keys::kPaymentName));
        EXPECT_TRUE(dialog->transferStep()->leaveHint()->isVisible());
    } else
        ASSERT_TRUE(spinUntil([this] { return !buy().waitingFor.isEmpty(); }));
    const std::optional<node_keys::PendingTopUp> remembered = node_keys::PendingTopUps::of(nodeAddress);
    ASSERT_TRUE(remembered.has_value()) << "remembered before it left";
    const QString hash = remembered->hash;
    const quint64 sending = keys()->generation(Flow::Buy);
    click(dialog->findChild<QAbstractButton *>("closeButton"));
    ASSERT_TRUE(spinUntil([this] { return topContent<KeyDialog>() == nullptr; }));
    if (c.restart)
        restartStores();
    if (c.restart || c.leaveScreen) {
        if (c.leaveScreen)
            nav().clearAndPush(QStringLiteral("/setting"));
        flush();
        openNode();
        ASSERT_TRUE(spinUntil([this] { return listedBalance() != "null"; }));
        controller()->selectNodeWallet(QString::number(nodeId));
    }
    keys()->setSentDelay(std::chrono::milliseconds(10));
    dialog = openBuyOnItsPayment();
    ASSERT_NE(dialog, nullptr);
    flush();
    if (!c.leaveScreen && !c.restart)
        EXPECT_NE(keys()->generation(Flow::Buy), sending);
    TransferStep *step = dialog->transferStep();
    EXPECT_EQ(buy().transferStatus, 1);
    EXPECT_EQ(step->statusShown(), "sending");
    EXPECT_EQ(step->note()->text(), node_keys::waitingText(hash)) << step->note()->text().toStdString();
    EXPECT_FALSE(step->sendButton()->isVisible());
    EXPECT_FALSE(step->walletSelector()->isEnabled());
    run(keys()->onTransfer(Flow::Buy));
    EXPECT_EQ(pinSheet(), nullptr);

    node.release();
    net.chain().minerStart();
    ASSERT_TRUE(spinUntil([this] { return topContent<PlanDialog>() != nullptr; }));
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), shown);
    EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {payer.walletAddress, "latest"}).toString(), "0x1")
        << "one payment";
    EXPECT_FALSE(node_keys::PendingTopUps::of(nodeAddress).has_value()) << "forgotten once mined";
}

INSTANTIATE_TEST_SUITE_P(NodeKeys, NodeKeysReopenTest,
                         ::testing::Values(ReopenCase{"DialogClosedWhileTheNodeHoldsTheBroadcast", true, false, false},
                                           ReopenCase{"ScreenLeftWhileItWaits", false, true, false},
                                           ReopenCase{"WalletRestartedWhileItWaits", false, false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A price update whose stock read fails only after the node screen closed
// leaves the closed screen alone: nothing of it is touched (under the
// sanitizers a touch stops the run).
TEST_F(NodeKeysTest, AStockReadThatFailsAfterTheScreenClosedTouchesNothing)
{
    bool holding = false;
    auto node = std::make_unique<testing_support::HeldNode>(
        net.chain().rpcUrl(),
        [&holding](const QString &method, const QJsonArray &) { return holding && method == QLatin1String("eth_call"); });
    reachOwnChainThrough(node->url());
    openOnNodeWallet("0");
    holding = true;
    async::startDetached(keys()->getNodePrice(Flow::Buy), "test");
    ASSERT_TRUE(spinUntil([&node] { return node->heldCalls() > 0; }));
    window.reset();
    flush();
    testing_support::LogCapture log;
    node.reset(); // its server goes with the read it holds: the read fails
    ASSERT_TRUE(spinUntil([&log] { return log.contains(QStringLiteral("Error in Get Node plan")); }));
    flush();
}

// A top-up that never reaches the chain (its node answered its hash and let
// it go) waits until another transaction of the paying wallet takes its
// nonce: then, without a receipt of its own, it is forgotten, the user is
// told, and Send is offered again.
TEST_F(NodeKeysTest, ATopUpWhoseNonceAnotherTransactionTookGivesSendBack)
{
    const eth::SentFollowTimings usual = eth::sentFollowTimings();
    eth::sentFollowTimings().settleSpan = std::chrono::milliseconds(0);
    testing_support::LossyNode node(net.chain().rpcUrl());
    node.setLoss(testing_support::LossyNode::Loss::Dropped);
    reachOwnChainThrough(node.url());
    const Wallet payer = addPayWallet("40");
    openOnNodeWallet("0");
    keys()->setRefreshInterval(std::chrono::hours(1));
    KeyDialog *dialog = openBuyDialog();
    ASSERT_NE(dialog, nullptr);
    click(dialog->transferStep()->sendButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return !buy().waitingFor.isEmpty(); }));
    const QString hash = buy().waitingFor;
    EXPECT_FALSE(dialog->transferStep()->sendButton()->isVisible());

    // Another transaction of the paying wallet at that nonce, mined.
    eth::TxRequest other;
    other.to = eth::Address::parse(LocalNode::walletAddress(nodeId + 1000));
    other.value = coins("0.001");
    other.nonce = BigInt(0);
    (void)run(eth::TxSender::send(eth::JsonRpcClient(QUrl(net.chain().rpcUrl())), eth::PrivateKey::fromHex(payKey()),
                                  BigInt(9898), other)); // its hash is not needed

    ASSERT_TRUE(spinUntil([this] { return buy().transferStatus == 0; }));
    EXPECT_TRUE(buy().waitingFor.isEmpty());
    EXPECT_FALSE(node_keys::PendingTopUps::of(nodeAddress).has_value());
    EXPECT_EQ(toast(), node_keys::replacedText(hash));
    ASSERT_TRUE(spinUntil([dialog] {
        return dialog->transferStep()->sendButton()->isVisible() && dialog->transferStep()->sendButton()->isEnabled();
    }));
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), BigInt(0)) << "nothing was paid";
    EXPECT_TRUE(net.chain().transaction(hash).isEmpty());
    eth::sentFollowTimings() = usual;
}

// A top-up whose broadcast the node took and whose answer was then lost (a
// gateway's error, no answer, another hash): the step says it is followed,
// Send stays off, and once mined the step moves on. One payment.
class NodeKeysLostAnswerTest : public NodeKeysTest, public ::testing::WithParamInterface<testing_support::LossyNode::Loss>
{};

TEST_P(NodeKeysLostAnswerTest, ATopUpWhoseAnswerIsLostIsFollowedAndPaidOnce)
{
    testing_support::LossyNode node(net.chain().rpcUrl());
    node.setLoss(GetParam());
    const bool minedFirst = testing_support::minedBeforeAnswer(GetParam());
    reachOwnChainThrough(node.url());
    const testing_support::ShortRpcTimeout timeout; // the silent node's wait
    addPayWallet("40");
    openOnNodeWallet("0");
    keys()->setRefreshInterval(std::chrono::hours(1));
    KeyDialog *dialog = openBuyDialog();
    ASSERT_NE(dialog, nullptr);
    const BigInt shown = buy().amounts->transfer;
    if (!minedFirst)
        net.chain().minerStop();
    app_test::ToastLog toasts;
    click(dialog->transferStep()->sendButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([&] { return node.sent().size() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return toasts.saysFollowed(node.sent().first()); })) << toasts.joined().toStdString();
    // Followed, not failed: the transfer stays on its way and Send pays nothing more.
    if (!minedFirst) {
        EXPECT_EQ(buy().transferStatus, 1);
        EXPECT_FALSE(dialog->transferStep()->sendButton()->isVisible());
        run(keys()->onTransfer(Flow::Buy));
        EXPECT_EQ(pinSheet(), nullptr);
    }

    net.chain().minerStart();
    ASSERT_TRUE(spinUntil([this] { return buy().onSecondStep; }));
    EXPECT_EQ(node.sent().size(), 1);
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), shown);
}

INSTANTIATE_TEST_SUITE_P(NodeKeys, NodeKeysLostAnswerTest, ::testing::ValuesIn(testing_support::kEveryLoss),
                         [](const auto &info) {
                             std::string name;
                             for (const char c : std::string(testing_support::lossName(info.param)))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

// A payment whose answer was lost waits, named as followed, with the node's
// last word on its re-send; once mined, the Buy step shows at the pace of
// the dialog's watch on it, however long its follow had waited: left alone,
// the follow would next read only after the tests' hang guard.
TEST_F(NodeKeysTest, AFollowedPaymentMinedShowsTheBuyStepWithinSecondsOfItsReceipt)
{
    ui::StepperA::setTimings({});                               // the real slide
    eth::sentFollowTimings() = app_test::onlyAWatchReadsSoon(); // the fixture gives them back
    testing_support::LossyNode node(net.chain().rpcUrl());
    node.setLoss(testing_support::LossyNode::Loss::BadGateway);
    addPayWallet("40");
    KeyDialog *dialog = buyDialogThrough(node.url());
    ASSERT_NE(dialog, nullptr);
    net.chain().minerStop();
    click(dialog->transferStep()->sendButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([&] { return node.sent().size() == 1; }));
    const QString own = node.sent().first();
    ASSERT_TRUE(spinUntil([&] { return buy().waitingFor == own; }));
    flush();
    QLabel *note = dialog->transferStep()->note();
    EXPECT_EQ(note->text(), node_keys::followedText(own));

    eth::FollowWords::instance().say(
        {own}, {QStringLiteral("transaction underpriced"), std::chrono::steady_clock::now() + std::chrono::minutes(2)});
    const QString word = QStringLiteral("Not yet taken by the node: transaction underpriced; sent again in 2 min");
    ASSERT_TRUE(spinUntil([&] { return note->text() == node_keys::followedText(own) + u'\n' + word; }))
        << note->text().toStdString();
    flush();
    saveRender(*window, "node_key_followed_last_word");

    ASSERT_TRUE(app_test::afterReads(node, app_test::kReadsPastTheHangGuard));
    net.chain().minerStart();
    ASSERT_TRUE(spinUntil([&] { return buy().onSecondStep && dialog->purchaseStep()->isVisible(); }));
    EXPECT_FALSE(note->text().contains(word));
    eth::FollowWords::instance().forget({own});
}

// A payment the node answered and then dropped waits in words: its hash, the
// node's refusal of its re-send under it, and a hint that the wait can be
// left. Esc, a tap beside the dialog and the back arrow beside it each leave
// it, and the dialog opened again waits for it, Send not offered. Left with
// the node screen, it goes on: the screen opened again holds it the same way,
// and once mined, with no dialog waiting, a toast names it.
TEST_F(NodeKeysTest, APaymentsWaitCanBeLeftAndItsEndIsToldWhenNoDialogWaits)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    node.setLoss(LossyNode::Loss::DroppedThenRefused);
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(250));
    const Wallet payer = addPayWallet("40");
    KeyDialog *dialog = buyDialogThrough(node.url());
    ASSERT_NE(dialog, nullptr);
    net.chain().minerStop(); // the re-send taken at last stays pending
    click(dialog->transferStep()->sendButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return !buy().waitingFor.isEmpty(); }));
    const QString hash = buy().waitingFor;
    TransferStep *step = dialog->transferStep();
    ASSERT_TRUE(spinUntil([&] { return step->note()->text().contains(LossyNode::kResendRefusal); }))
        << step->note()->text().toStdString();
    EXPECT_TRUE(step->note()->text().startsWith(node_keys::waitingText(hash) + u'\n'));
    EXPECT_TRUE(step->leaveHint()->isVisible());
    EXPECT_EQ(step->leaveHint()->text(), flows::WriteWait::leaveHint(node_keys::kPaymentName));
    const auto waitsForIt = [&](KeyDialog *opened) {
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(buy().waitingFor, hash);
        EXPECT_TRUE(opened->transferStep()->note()->text().startsWith(node_keys::waitingText(hash)));
        EXPECT_FALSE(opened->transferStep()->sendButton()->isVisible());
    };
    const auto leave = [&](Leave way) {
        ASSERT_NE(topContent<KeyDialog>(), nullptr);
        // The node screen draws its own header.
        leaveWait(way, nav().currentPage()->findChild<QWidget *>(QStringLiteral("backButton")));
        ASSERT_TRUE(spinUntil([this] { return topContent<KeyDialog>() == nullptr; }));
        EXPECT_EQ(nav().currentRoute(), QStringLiteral("/node"));
        flush(); // its layer is gone before the next opening asks
    };
    for (const Leave way : {Leave::Esc, Leave::TapBeside, Leave::BackArrow}) {
        SCOPED_TRACE(way == Leave::Esc ? "Esc" : way == Leave::TapBeside ? "a tap beside it" : "the back arrow");
        leave(way);
        waitsForIt(openBuyOnItsPayment());
    }
    leave(Leave::Esc);
    nav().clearAndPush(QStringLiteral("/setting"));
    ASSERT_TRUE(spinUntil([this] { return controller() == nullptr; })) << "the screen's controller is gone";
    nav().push(QStringLiteral("/node"));
    ASSERT_TRUE(spinUntil([this] { return controller() && !controller()->isLoading() && listedBalance() != "null"; }));
    controller()->selectNodeWallet(QString::number(nodeId));
    flush();
    waitsForIt(openBuyOnItsPayment());
    leave(Leave::Esc);

    app_test::ToastLog toasts;
    node.takeResends();
    ASSERT_TRUE(spinUntil([&] { return node.sent().contains(hash); })) << "taken at last";
    net.chain().minerStart();
    const QString told = flows::writeEndText({QString(), node_keys::PendingTopUps::kName}, hash, eth::SentEnd::Success);
    ASSERT_TRUE(spinUntil([&] { return toasts.messages.contains(told); })) << toasts.joined().toStdString();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Payment ") + hash.left(8)));
    EXPECT_FALSE(node_keys::PendingTopUps::of(nodeAddress).has_value());
    EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {payer.walletAddress, "latest"}).toString(), "0x1") << "paid once";
}

// A payment the node dropped and whose re-sends it then refuses for good
// (its price floor rose past it) holds the step and every later nonce of
// the paying wallet. Once its re-send is refused the step offers Cancel: 0
// to the paying wallet itself at the payment's nonce, which is mined, the
// payments waiting behind it with it; nothing is paid, and the step offers
// Send again.
TEST_F(NodeKeysTest, APaymentTheNodeRefusesForGoodIsCancelledFromItsStep)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    node.setLoss(LossyNode::Loss::DroppedThenRefused);
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(250));
    const Wallet payer = addPayWallet("40");
    KeyDialog *dialog = buyDialogThrough(node.url());
    ASSERT_NE(dialog, nullptr);
    TransferStep *step = dialog->transferStep();
    EXPECT_FALSE(step->cancelButton()->isVisible());
    click(step->sendButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return !buy().waitingFor.isEmpty(); }));
    const QString payment = buy().waitingFor;
    node.keepRefusingDropped();
    node.setLoss(LossyNode::Loss::None); // later writes are taken

    // Two later payments of the paying wallet: they wait behind it. (The
    // chain's miner held while they are sent: ganache answers a send only
    // once it mined it.)
    net.chain().minerStop();
    QStringList behind;
    for (int i = 0; i < 2; ++i) {
        eth::TxRequest request;
        request.to = eth::Address::parse(LocalNode::walletAddress(1000 + nodeId * 2 + i));
        request.value = coins("1");
        behind << run(eth::TxSender::send(eth::JsonRpcClient(QUrl(node.url())), eth::PrivateKey::fromHex(payKey()),
                                          BigInt(9898), request));
        ASSERT_TRUE(isTransactionHash(behind.last()));
    }
    net.chain().minerStart();
    ASSERT_TRUE(spinUntil([&] { return step->cancelButton()->isVisible(); })) << "offered once a re-send is refused";
    EXPECT_TRUE(step->note()->text().contains(LossyNode::kResendRefusal)) << step->note()->text().toStdString();
    EXPECT_FALSE(step->sendButton()->isVisible());
    EXPECT_TRUE(net.chain().receipt(behind.first()).isEmpty()) << "held behind it";
    flush();
    saveRender(*window, "node_key_payment_cancel_offered");

    app_test::ToastLog toasts;
    click(step->cancelButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    QString cancel;
    ASSERT_TRUE(spinUntil([&] {
        cancel = flows::cancelOf(payment);
        return !cancel.isEmpty();
    }));
    EXPECT_FALSE(step->cancelButton()->isVisible()) << "one cancel";
    const QJsonObject sent = net.chain().transaction(cancel);
    EXPECT_EQ(sent.value("from").toString(), payer.walletAddress);
    EXPECT_EQ(sent.value("to").toString(), payer.walletAddress) << "0 to the paying wallet itself";
    EXPECT_EQ(sent.value("value").toString(), QStringLiteral("0x0"));
    ASSERT_EQ(net.chain().receipt(cancel).value("status").toString(), QStringLiteral("0x1"));
    for (const QString &later : std::as_const(behind))
        EXPECT_TRUE(spinUntil([&] { return net.chain().receipt(later).value("status").toString() == QLatin1String("0x1"); }))
            << "mined behind it: " << later.toStdString();

    // The step is free: the payment's place taken, Send offered again.
    ASSERT_TRUE(spinUntil([&] { return buy().waitingFor.isEmpty() && step->sendButton()->isVisible(); }));
    EXPECT_EQ(buy().transferStatus, 0);
    EXPECT_FALSE(node_keys::PendingTopUps::of(nodeAddress).has_value());
    EXPECT_TRUE(toasts.messages.contains(node_keys::replacedText(payment))) << toasts.joined().toStdString();
    EXPECT_TRUE(net.chain().receipt(payment).isEmpty());
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), BigInt(0)) << "nothing paid";
    EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {payer.walletAddress, "latest"}).toString(), QStringLiteral("0x3"));
}

// A payment cancelled from its step, the cancel answered and let go, and the
// wallet stopped before either is mined: the cancel is in the history with
// its fee before it leaves, and the payment's entry names it. The next start
// follows the cancel and sends it again, and never the payment, even to a
// node that would now take it: the cancel is mined, its row confirmed with
// what the chain charged, the entry settled, and nothing is paid.
TEST_F(NodeKeysTest, ACancelledPaymentIsNeverSentAgainAfterARestart)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    node.setLoss(LossyNode::Loss::DroppedThenRefused);
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(250));
    const Wallet payer = addPayWallet("40");
    KeyDialog *dialog = buyDialogThrough(node.url());
    ASSERT_NE(dialog, nullptr);
    TransferStep *step = dialog->transferStep();
    click(step->sendButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([this] { return !buy().waitingFor.isEmpty(); }));
    const QString payment = buy().waitingFor;
    node.keepRefusingDropped();
    ASSERT_TRUE(spinUntil([&] { return step->cancelButton()->isVisible(); })) << "offered once a re-send is refused";

    node.setLoss(LossyNode::Loss::Dropped); // the cancel answered, then let go
    click(step->cancelButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    QString cancel;
    ASSERT_TRUE(spinUntil([&] {
        cancel = flows::cancelOf(payment);
        return !cancel.isEmpty();
    }));
    const auto cancelRow = [&] {
        return rows(QStringLiteral("SELECT fromAddress, toAddress, value, fee, status FROM coinTrx WHERE hash = '%1'")
                        .arg(cancel))
            .value(0);
    };
    EXPECT_EQ(cancelRow().mid(0, 3), (QStringList{payer.walletAddress, payer.walletAddress, "0"})) << "0 to itself";
    EXPECT_FALSE(cancelRow().value(3).isEmpty()) << "with its fee";
    EXPECT_EQ(node_keys::PendingTopUps::of(nodeAddress).value_or(node_keys::PendingTopUp{}).cancel, cancel)
        << "the payment's entry names it";
    EXPECT_TRUE(net.chain().receipt(cancel).isEmpty());

    // The wallet stops; the next start reaches a node that takes what it is sent.
    const int paymentSends = node.sendsOf(payment);
    restartStores();
    // (The stopped run's follow ends at its next read: a process of its own
    // would be gone.)
    ASSERT_TRUE(spinUntil([&] { return !node_keys::PendingTopUps::isFollowed(payment); }));
    node.setLoss(LossyNode::Loss::None);
    node.takeResends();
    run(earlier_run::resume());
    ASSERT_TRUE(spinUntil([&] { return net.chain().receipt(cancel).value("status").toString() == QLatin1String("0x1"); }))
        << "sent again and mined";
    const QJsonObject mined = net.chain().transaction(cancel);
    const QString charged = held_amount::exactText(
        eth::fromQuantity(mined.value("gasPrice").toString())
            * eth::fromQuantity(net.chain().receipt(cancel).value("gasUsed").toString()),
        18);
    EXPECT_TRUE(spinUntil([&] { return cancelRow().value(4) == QLatin1String("1"); })) << "confirmed";
    EXPECT_EQ(cancelRow().value(3), charged);
    EXPECT_TRUE(spinUntil([this] { return !node_keys::PendingTopUps::of(nodeAddress).has_value(); }));
    EXPECT_EQ(node.sendsOf(payment), paymentSends) << "the cancelled payment is never sent again";
    EXPECT_TRUE(net.chain().receipt(payment).isEmpty());
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), BigInt(0)) << "nothing paid";
}

// Buy opened again while the payment of an earlier Send is on its way shows
// that payment first: its step waits for it, with no refer code or plan to
// pick before it, and no plan or price shown. Once the chain mines it, the
// entry goes on to the plans, and the key dialog then finds the node wallet
// paid: Next, no second payment.
TEST_F(NodeKeysTest, BuyWhileAPaymentIsOnItsWayShowsThatPaymentFirst)
{
    const Wallet payer = addPayWallet("40");
    openOnNodeWallet("0");
    keys()->setRefreshInterval(std::chrono::hours(1));
    KeyDialog *dialog = openBuyDialog();
    ASSERT_NE(dialog, nullptr);
    const BigInt shown = buy().amounts->transfer;
    sendWithTheMinerHeld(dialog);
    ASSERT_TRUE(spinUntil([this] { return !buy().waitingFor.isEmpty(); }));
    const QString hash = buy().waitingFor;
    QTest::keyClick(window->overlay()->top(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([this] { return topContent<KeyDialog>() == nullptr; }));
    flush();

    dialog = openBuyOnItsPayment();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(buy().waitingFor, hash);
    EXPECT_TRUE(dialog->transferStep()->note()->text().startsWith(node_keys::waitingText(hash)));
    EXPECT_FALSE(dialog->transferStep()->sendButton()->isVisible());
    EXPECT_FALSE(dialog->findChild<QLabel *>(QStringLiteral("stockChip"))->isVisible()) << "no plan chosen";
    saveRender(*window, "node_key_buy_on_its_payment");

    app_test::ToastLog toasts;
    net.chain().minerStart();
    ASSERT_TRUE(spinUntil([this] { return topContent<PlanDialog>() != nullptr; })) << "then the plans";
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("BRV Send Successful"))) << toasts.joined().toStdString();
    PlanDialog *plans = topContent<PlanDialog>();
    ASSERT_TRUE(spinUntil([plans] { return plans->selectButton()->isEnabled(); }));
    click(plans->selectButton());
    ASSERT_TRUE(spinUntil([this] { return topContent<KeyDialog>() != nullptr && buy().nodeWalletFunded; }));
    flush();
    EXPECT_TRUE(topContent<KeyDialog>()->transferStep()->nextButton()->isVisible());
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), shown);
    EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {payer.walletAddress, "latest"}).toString(), "0x1") << "paid once";
}

// A top-up that no node knows is sent again, the same bytes, until the chain
// settles it: (g) a node that timed out and did not see it yet, (h) a
// connection refused before it was passed on, (i) a node that dropped it and
// then refuses its re-sends ("transaction underpriced") until the test has
// seen one, then takes it. A re-send's refusal ends nothing: the step waits for it, Send
// is not offered, its entry stays, and the refusal is its last word. One
// payment, and the step moves on.
class NodeKeysResentTest : public NodeKeysTest, public ::testing::WithParamInterface<testing_support::LossyNode::Loss>
{};

TEST_P(NodeKeysResentTest, ATopUpNoNodeKnowsIsSentAgainUntilTheChainSettlesIt)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    node.setLoss(GetParam());
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(250));
    const Wallet payer = addPayWallet("40");
    KeyDialog *dialog = buyDialogThrough(node.url());
    ASSERT_NE(dialog, nullptr);
    const BigInt shown = buy().amounts->transfer;
    if (GetParam() == LossyNode::Loss::ConnectionRefusedOnce)
        net.chain().minerStop(); // seen waiting while it is sent again
    click(dialog->transferStep()->sendButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    if (GetParam() == LossyNode::Loss::ConnectionRefusedOnce) {
        ASSERT_TRUE(spinUntil([&] { return node.sent().size() == 1; })) << "sent again";
        flush();
        EXPECT_EQ(buy().transferStatus, 1);
        EXPECT_EQ(dialog->transferStep()->note()->text(), node_keys::followedText(node.sent().first()));
        EXPECT_FALSE(dialog->transferStep()->sendButton()->isVisible());
        saveRender(*window, "node_key_payment_sent_again");
        net.chain().minerStart();
    }
    if (GetParam() == LossyNode::Loss::DroppedThenRefused) {
        ASSERT_TRUE(spinUntil([&] { return node.refusedResends() > 0; }));
        const std::optional<node_keys::PendingTopUp> waiting = node_keys::PendingTopUps::of(nodeAddress);
        ASSERT_TRUE(waiting.has_value()) << "its entry stays";
        ASSERT_TRUE(spinUntil([&] {
            const std::optional<eth::FollowWord> word = eth::FollowWords::instance().of(waiting->hash);
            return word && word->answer == LossyNode::kResendRefusal;
        })) << "its last word";
        EXPECT_EQ(buy().transferStatus, 1);
        EXPECT_EQ(buy().waitingFor, waiting->hash);
        EXPECT_FALSE(dialog->transferStep()->sendButton()->isVisible()) << "Send is not offered";
        EXPECT_EQ(net.coinBalance(9898, nodeAddress), BigInt(0));
        node.takeResends();
    }
    ASSERT_TRUE(spinUntil([this] { return buy().onSecondStep; }));
    EXPECT_FALSE(node_keys::PendingTopUps::of(nodeAddress).has_value());
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), shown);
    EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {payer.walletAddress, "latest"}).toString(), QStringLiteral("0x1"))
        << "paid once";
}

INSTANTIATE_TEST_SUITE_P(NodeKeys, NodeKeysResentTest, ::testing::ValuesIn(testing_support::kResentLosses),
                         [](const auto &info) { return std::string(1, char('g' + info.index)); });

// A top-up remembered (with its signed bytes) before its broadcast, and the
// wallet stopped before it left: the next start sends it, it is mined once,
// and its node wallet waits for it no more.
TEST_F(NodeKeysTest, ATopUpRememberedButNeverSentIsSentAtTheNextStart)
{
    bool holding = true;
    testing_support::HeldNode node(net.chain().rpcUrl(), [&holding](const QString &method, const QJsonArray &) {
        return holding && method == QLatin1String("eth_sendRawTransaction");
    });
    const Wallet payer = addPayWallet("40");
    KeyDialog *dialog = buyDialogThrough(node.url());
    ASSERT_NE(dialog, nullptr);
    const BigInt shown = buy().amounts->transfer;
    click(dialog->transferStep()->sendButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([&] { return node.heldCalls() == 1; }));
    ASSERT_TRUE(node_keys::PendingTopUps::of(nodeAddress).has_value()) << "remembered before it left";
    // The wallet stops here: the broadcast never leaves.
    node.drop();
    holding = false;
    restartStores();
    const auto sentFromPayer = [&] {
        return net.chain().rpc("eth_getTransactionCount", {payer.walletAddress, "latest"}).toString();
    };
    EXPECT_EQ(sentFromPayer(), QStringLiteral("0x0"));

    run(earlier_run::resume());
    ASSERT_TRUE(spinUntil([this] { return !node_keys::PendingTopUps::of(nodeAddress).has_value(); }));
    EXPECT_EQ(sentFromPayer(), QStringLiteral("0x1")) << "sent at the start, mined once";
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), shown);

    // The next opening waits for nothing: the funded node wallet goes on.
    openNode();
    ASSERT_TRUE(spinUntil([this] { return listedBalance() != "null"; }));
    controller()->selectNodeWallet(QString::number(nodeId));
    dialog = openBuyDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(buy().waitingFor.isEmpty());
    EXPECT_NE(buy().transferStatus, 1);
    EXPECT_TRUE(buy().nodeWalletFunded);
}

// A remembered top-up is followed on its chain row's current node, whatever
// became of the node it was sent to: with that one down, the dialog that
// waits for it has it sent again on the chain row's node, mined, and moves
// on.
TEST_F(NodeKeysTest, ARememberedTopUpIsFollowedOnItsChainRowsNode)
{
    const Wallet payer = addPayWallet("40");
    const eth::SignedTransaction tx = signedTopUp(0, "1");
    run(node_keys::PendingTopUps::remember(nodeAddress, {tx.hash, app_test::closedOrigin(), payer.walletAddress,
                                                         QStringLiteral("0"), tx.rawText(), QStringLiteral("9898")}));
    openOnNodeWallet("0");
    keys()->setRefreshInterval(std::chrono::hours(1));
    ASSERT_NE(openBuyOnItsPayment(), nullptr);
    ASSERT_TRUE(spinUntil([this] { return topContent<PlanDialog>() != nullptr; }))
        << "mined, and the entry went on to the plans";
    EXPECT_FALSE(node_keys::PendingTopUps::of(nodeAddress).has_value());
    EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {payer.walletAddress, "latest"}).toString(), QStringLiteral("0x1"));
    EXPECT_EQ(net.coinBalance(9898, nodeAddress), coins("1"));
}

// Stored top-ups and their chain. One that names none (as every entry of an
// earlier version) takes its bytes' chain, or without bytes the node
// screen's chain row's, and is followed on that row's node like one that
// names 9898: never settled by the node it names, which answers as chain 1
// with the payer's nonce long taken there (never asked at all), Send off
// until it is mined. One whose chain no chain row serves (1, a huge or a
// negative id), or whose bytes are for another chain than it names (137, a
// chain row of the wallet), is dropped with a log line, Send is offered, and
// nothing is asked for it afterwards.
TEST_F(NodeKeysTest, AStoredTopUpIsFollowedOnItsOwnChainOrDropped)
{
    eth::sentFollowTimings().firstPause = std::chrono::milliseconds(20); // the fixture gives them back
    eth::sentFollowTimings().settleSpan = std::chrono::milliseconds(0);  // one node's counts would settle it
    testing_support::LossyNode row(net.chain().rpcUrl());
    testing_support::LossyNode polygonRow(net.polygon().rpcUrl());
    exec(QStringLiteral("UPDATE chain SET primaryRPCUrl = '%1' WHERE chainId = '137'").arg(polygonRow.url()));
    testing_support::RpcFake named; // the node the entries name
    named.on(QStringLiteral("eth_chainId"), testing_support::RpcFake::Reply::result(QStringLiteral("0x1")));
    named.on(QStringLiteral("eth_getTransactionCount"), testing_support::RpcFake::Reply::result(QStringLiteral("0x3e8")));
    named.onAny(testing_support::RpcFake::Reply::result(QJsonValue::Null));
    reachOwnChainThrough(row.url());
    const Wallet payer = addPayWallet("40");
    openOnNodeWallet("0");
    keys()->setRefreshInterval(std::chrono::hours(1));

    struct Case
    {
        const char *name;
        std::optional<QString> chainId; // none: no "chainId"
        bool bytes;
        bool followed;
        bool atStart = false; // followed from a start before the dialog opens
    };
    const QString huge = QStringLiteral("99999999999999999999");
    const QList<Case> cases{
        {"no chainId, with bytes", std::nullopt, true, true},
        {"no chainId, no bytes", std::nullopt, false, true, true},
        {"chainId 9898", QStringLiteral("9898"), true, true},
        {"chainId 1", QStringLiteral("1"), true, false},
        {"chainId 137 for a 9898 payment", QStringLiteral("137"), true, false},
        {"a huge chainId", huge, true, false},
        {"a negative chainId", QStringLiteral("-9898"), true, false},
    };
    const auto minedFromPayer = [&] {
        return eth::fromQuantity(net.chain().rpc("eth_getTransactionCount", {payer.walletAddress, "latest"}).toString());
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BigInt nonce = minedFromPayer();
        const BigInt paid = net.coinBalance(9898, nodeAddress);
        const eth::SignedTransaction tx = signedTopUp(int(nonce), "0.001");
        QJsonObject entry{{"nodeAddress", nodeAddress},
                          {"hash", tx.hash},
                          {"rpcUrl", named.url()},
                          {"from", payer.walletAddress},
                          {"nonce", QString::fromStdString(nonce.str())}};
        if (c.bytes)
            entry.insert("raw", tx.rawText());
        if (c.chainId)
            entry.insert("chainId", *c.chainId);
        if (c.followed) {
            net.chain().minerStop(); // pending while it is followed
            if (!c.bytes)
                (void)net.chain().rpc("eth_sendRawTransaction", {tx.rawText()});
        }
        storage().write(node_keys::pending_top_ups::kKey, QJsonArray{entry});
        testing_support::LogCapture log;
        if (c.atStart)
            node_keys::PendingTopUps::followAll();
        // One followed is shown first; one that cannot be is dropped, and
        // the entry goes on to the plans.
        KeyDialog *dialog = c.followed ? openBuyOnItsPayment() : openBuyDialog();
        ASSERT_NE(dialog, nullptr);
        QWidget *open = dialog;
        QAbstractButton *send = dialog->transferStep()->sendButton();
        if (c.followed) {
            ASSERT_TRUE(spinUntil([&] { return buy().waitingFor == tx.hash.toLower(); }));
            ASSERT_TRUE(app_test::afterReads(row, 4)) << "followed on the chain row's node";
            flush();
            EXPECT_FALSE(send->isVisible());
            EXPECT_TRUE(node_keys::PendingTopUps::of(nodeAddress).has_value()) << "not settled by another chain's reads";
            EXPECT_EQ(named.requests().size(), 0) << "the node it names is not asked";
            net.chain().minerStart();
            ASSERT_TRUE(spinUntil([this] { return topContent<PlanDialog>() != nullptr; }))
                << "mined, and the entry went on to the plans";
            open = topContent<PlanDialog>();
            EXPECT_FALSE(node_keys::PendingTopUps::of(nodeAddress).has_value());
            EXPECT_EQ(net.coinBalance(9898, nodeAddress), paid + coins("0.001")) << "paid once";
        } else {
            ASSERT_TRUE(spinUntil([&] { return send->isVisible() && send->isEnabled(); })) << "Send offered";
            EXPECT_EQ(buy().transferStatus, 0);
            EXPECT_EQ(storage().read(node_keys::pending_top_ups::kKey), QJsonValue(QJsonArray())) << "dropped";
            EXPECT_TRUE(log.contains("Pending Top-Up == dropped")) << log.joined().left(400).toStdString();
            // Over a span of many of a watched follow's reads, nothing more
            // is asked for it.
            const auto asked = [&] {
                return int(named.requests().size()) + row.callsMentioning(tx.hash) + polygonRow.callsMentioning(tx.hash);
            };
            const int before = asked();
            QTest::qWait(int(10 * eth::sentFollowTimings().firstPause.count()));
            EXPECT_EQ(asked(), before) << "nothing asked for it";
            EXPECT_EQ(minedFromPayer(), nonce) << "nothing paid";
        }
        click(open->findChild<QAbstractButton *>("closeButton"));
        ASSERT_TRUE(spinUntil([this] { return !topContent<KeyDialog>() && !topContent<PlanDialog>(); }));
    }
}

// Stored top-ups that do not read (a damaged or forged store) are dropped
// with a log line: none holds Send, and none reaches a request.
TEST_F(NodeKeysTest, AStoredTopUpThatDoesNotReadIsDroppedAndHoldsNothing)
{
    testing_support::LossyNode node(net.chain().rpcUrl());
    reachOwnChainThrough(node.url());
    const Wallet payer = addPayWallet("40");
    const QString hash = QStringLiteral("0x") + QString(64, u'7');
    const QJsonObject good{
        {"nodeAddress", nodeAddress}, {"hash", hash}, {"rpcUrl", node.url()}, {"from", payer.walletAddress}, {"nonce", "0"}};
    QList<junk_entries::Junk> cases = junk_entries::common(good, "hash");
    // No request can be made with it: nothing to look for.
    cases.append(
        {"an rpcUrl that is no URL", junk_entries::withField(good, "rpcUrl", QStringLiteral("::not a url::")), QString()});
    cases.append({"a chainId of -1", junk_entries::withField(good, "chainId", QStringLiteral("-1")), hash});
    QJsonObject numbered = good;
    numbered.insert("chainId", 9898); // written as text, never as a number
    cases.append({"a chainId that is no text", QJsonValue(QJsonArray{numbered}), hash});
    // On the node's own host: a request made with it would reach the node.
    cases.append(
        {"a 10 MB rpcUrl", junk_entries::withField(good, "rpcUrl", node.url() + QString(10 * 1024 * 1024, u'a')), hash});
    openOnNodeWallet("0");
    keys()->setRefreshInterval(std::chrono::hours(1));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storage().write(node_keys::pending_top_ups::kKey, c.stored);
        testing_support::LogCapture log;
        node_keys::PendingTopUps::followAll(); // as at a start
        KeyDialog *dialog = openBuyDialog();
        ASSERT_NE(dialog, nullptr);
        flush();
        EXPECT_EQ(buy().transferStatus, 0);
        EXPECT_TRUE(buy().waitingFor.isEmpty());
        EXPECT_TRUE(dialog->transferStep()->sendButton()->isVisible());
        EXPECT_TRUE(dialog->transferStep()->sendButton()->isEnabled());
        EXPECT_EQ(storage().read(node_keys::pending_top_ups::kKey), QJsonValue(QJsonArray())) << "dropped";
        EXPECT_TRUE(log.contains("Pending Top-Up == dropped")) << log.joined().left(400).toStdString();
        if (!c.mention.isEmpty())
            EXPECT_EQ(node.callsMentioning(c.mention), 0) << "no request made with it";
        click(dialog->findChild<QAbstractButton *>("closeButton"));
        ASSERT_TRUE(spinUntil([this] { return topContent<KeyDialog>() == nullptr; }));
    }
}

} // namespace test_node_keys

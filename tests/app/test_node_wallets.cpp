// The node wallets on the local network profile: the list merged by id, the
// balances read from the chain one wallet at a time, locations once per IP,
// the reselection that reloads the claim history, late answers, creation
// with its one-time password, the sign-out and the node information dialog.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "NodeFixture.h"
#include "app/modules/node/account/PasswordDialog.h"
#include "app/modules/node/info/NodeInfoDialog.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "app/modules/node/wallets/NodeListView.h"
#include "app/modules/node/wallets/NodeWalletRules.h"
#include "app/modules/node/wallets/NodeWalletView.h"
#include "core/common/Async.h"
#include "core/crypto/Aes256Gcm.h"
#include "core/eth/Units.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/Storage.h"
#include "core/utils/Web3Utils.h"
#include "support/HttpFake.h"
#include "support/LogCapture.h"
#include "ui/dialogs/D.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/TapArea.h"

using app_test::spinUntil;
using testing_support::HttpFake;
using testing_support::LocalNode;
namespace nw = node_wallets;

namespace {

class NodeWalletsTest : public app_test::NodeTest
{
protected:
    // Signed in, the screen open and the first balance run done.
    NodeView *openSignedIn()
    {
        signInStored();
        NodeView *view = openNode();
        EXPECT_TRUE(spinUntil([this] { return controller()->totalUnclaimed().has_value(); }));
        return view;
    }
    const QVariantMap &wallet(const QString &id) const
    {
        return controller()->nodeWallets().at(nw::indexOf(controller()->nodeWallets(), id));
    }
    QString toast() const { return BrevaneToast::current() ? BrevaneToast::current()->message() : QString(); }
    int ipLookups(const QString &ip) const { return int(net.ipInfo().requests("/" + ip + "/json").size()); }
    static void settle(int ms = 300) { testing_support::spinFor(ms); }
};

QJsonObject walletJson(const QJsonValue &id, bool bought, bool running, const QString &ip, qint64 expire = 4102444800LL)
{
    const int n = id.isString() ? id.toString().toInt() : id.toInt();
    return QJsonObject{{"walletID", id},
                       {"walletAddress", LocalNode::walletAddress(n)},
                       {"walletBuyKey", bought},
                       {"walletNodeRunning", running},
                       {"walletNodeKey", QStringLiteral("LOCAL-NODE-KEY-%1").arg(n, 4, 10, QLatin1Char('0'))},
                       {"walletNodeName", QStringLiteral("Node %1").arg(n)},
                       {"walletNodeIP", ip},
                       {"walletNodeExpire", expire}};
}

} // namespace

TEST_F(NodeWalletsTest, LoadsTheListWithChainBalancesRewardsAndLocations)
{
    const int before127 = ipLookups("127.0.0.1");
    const qsizetype earningsBefore = net.node().requests("key/keyUnclaimedEarning").size();
    signInStored();
    NodeView *view = openNode();
    ASSERT_NE(view, nullptr);
    QSignalSpy rechecks(controller(), &NodeController::claimHistoryRecheck);
    ASSERT_TRUE(spinUntil([this] { return controller()->totalUnclaimed().has_value(); }));

    // The profile's running node, its expired one and its node wallet without a key.
    EXPECT_EQ(controller()->activeCount(), 1);
    EXPECT_EQ(controller()->inactiveCount(), 1);
    EXPECT_TRUE(controller()->hasUnboughtWallet());
    EXPECT_DOUBLE_EQ(*controller()->totalUnclaimed(), 15.75);
    ASSERT_EQ(controller()->nodeWallets().size(), 3);
    const QVariantMap &first = wallet("1");
    // As the chain holds them now (other tests' withdrawals and claims move them).
    const QString node1 = LocalNode::walletAddress(1);
    EXPECT_EQ(eth::parseEther(nw::textOf(first, nw::kBalBrv)), net.coinBalance(9898, node1));
    EXPECT_EQ(eth::parseEther(nw::textOf(first, nw::kBalBrvn)), net.tokenBalance(QStringLiteral("BRVN"), node1));
    EXPECT_EQ(nw::textOf(first, nw::kBalBrv).section(QLatin1Char('.'), 1).size(), 18); // 18 decimals, exact
    EXPECT_EQ(nw::textOf(first, nw::kBalance), "12.5");
    EXPECT_EQ(nw::textOf(first, nw::kLocation), "Loopback, Local, ZZ");
    EXPECT_EQ(nw::textOf(wallet("2"), nw::kBalBrv), "1.000000000000000000");
    EXPECT_EQ(nw::textOf(wallet("2"), nw::kBalance), "3.25");
    EXPECT_TRUE(nw::has(wallet("3"), nw::kBalBrv));
    EXPECT_FALSE(nw::has(wallet("3"), nw::kBalance)); // no key, no reward
    // Nothing was selected: the first entry is, and its history loads (the
    // run may have selected it before the spy was listening).
    ASSERT_NE(controller()->selectedNodeWallet(), nullptr);
    EXPECT_EQ(nw::textOf(*controller()->selectedNodeWallet(), nw::kWalletId), "1");
    // (Other wallets' payments may be read meanwhile, for their new claims.)
    EXPECT_TRUE(spinUntil([&] {
        for (const auto &r : net.node().requests("reports/payments"))
            if (r.query == QLatin1String("page=1&items_per_page=10&search=1"))
                return true;
        return false;
    }));
    const qsizetype rechecksBefore = rechecks.size();

    // A refresh reads the rewards again and reselects, which looks for new
    // claims; the IP service is not asked again for a known IP.
    // Each wallet's values redraw its own row: the list is never laid out anew.
    QSignalSpy resets(const_cast<node_panes::NodeListView::RowModel *>(&view->listPane()->rows()),
                      &QAbstractItemModel::modelReset);
    QSignalSpy rowsRead(controller(), &NodeController::nodeWalletChanged);
    async::startDetached(controller()->getNodeWallets(), "test refresh");
    ASSERT_TRUE(spinUntil([&] { return rechecks.size() == rechecksBefore + 1; }));
    EXPECT_EQ(rechecks.last().first().toString(), "1");
    ASSERT_TRUE(spinUntil([&] { return net.node().requests("key/keyUnclaimedEarning").size() >= earningsBefore + 4; }));
    ASSERT_TRUE(spinUntil([&] { return rowsRead.size() >= 3; }));
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(ipLookups("127.0.0.1"), before127 + 1);
    EXPECT_EQ(net.node().requests("key/keyUnclaimedEarning").last().body, R"({"walletID":"2"})");
}

// Every signed request takes the sign-in token kept for the run: a balance
// run over many node wallets derives its key once, at the first read (each
// derivation is a 10,000-round PBKDF2; a request each cost 13 s of a 16 s
// run over 1,000 wallets). A sign-out drops it; signing in again seals the
// two tokens, one key each, and nothing derives after that.
TEST_F(NodeWalletsTest, TheSignInTokensKeyIsDerivedOncePerSignIn)
{
    constexpr int kWallets = 24;
    QJsonArray many;
    for (int i = 201; i < 201 + kWallets; ++i) {
        many.append(walletJson(i, true, i % 2 == 0, "127.0.0.1"));
        net.node().setUnclaimed(QString::number(i), 0.5);
    }
    net.node().setWallets(many);
    const auto rewardReads = [this] { return net.node().requests("key/keyUnclaimedEarning").size(); };
    // Signed in by an earlier run: stored sealed, not yet read in this one.
    net.node().signIn();
    storage().write(sign_in_tokens::kUserToken, run(sign_in_tokens::protect(net.node().token())));
    const qsizetype readsBefore = rewardReads();
    const quint64 before = Aes256Gcm::keyDerivations();
    ASSERT_NE(openNode(), nullptr);
    ASSERT_TRUE(spinUntil([this] { return controller()->totalUnclaimed().has_value(); }));
    EXPECT_EQ(rewardReads(), readsBefore + kWallets);
    EXPECT_DOUBLE_EQ(*controller()->totalUnclaimed(), 0.5 * kWallets); // each read with the token
    EXPECT_EQ(Aes256Gcm::keyDerivations() - before, 1u);

    run(controller()->signOut());
    const quint64 signedOut = Aes256Gcm::keyDerivations();
    const qsizetype readsSignedOut = rewardReads();
    signInStored();
    ASSERT_TRUE(spinUntil([&] { return rewardReads() == readsSignedOut + kWallets && !controller()->balancesLoading(); }));
    EXPECT_TRUE(controller()->isSignedIn());
    EXPECT_EQ(Aes256Gcm::keyDerivations() - signedOut, 2u);
}

// A reward of 100,000 digits reads as none in the balance run (reading it
// took most of a second per wallet and run); the other wallets' still count.
TEST_F(NodeWalletsTest, AnUnreadablyLongRewardCountsAsNone)
{
    net.node().setUnclaimed("1", QString(100000, u'7'));
    openSignedIn();
    EXPECT_DOUBLE_EQ(*controller()->totalUnclaimed(), 3.25);
    EXPECT_EQ(nw::textOf(wallet("1"), nw::kBalance), "0.0");
    EXPECT_EQ(nw::textOf(wallet("2"), nw::kBalance), "3.25");
}

TEST_F(NodeWalletsTest, MergesIdsAsTextKeepsTheSelectionAndAFailedListChangesNothing)
{
    NodeView *view = openSignedIn();
    ASSERT_NE(view, nullptr);
    QSignalSpy reloads(controller(), &NodeController::claimHistoryReload);
    QSignalSpy rechecks(controller(), &NodeController::claimHistoryRecheck);
    controller()->selectNodeWallet("2");
    EXPECT_EQ(reloads.size(), 1);

    // Ids now as text; the second node renewed, runs and moved; a new node
    // whose IP is no address.
    const int lookupsBefore = int(net.ipInfo().requests().size());
    net.node().setWallets(QJsonArray{walletJson("1", true, true, "127.0.0.1"),
                                     walletJson("2", true, true, "127.0.0.3", 4102444800LL),
                                     walletJson(9, true, false, "not-an-ip")});
    async::startDetached(controller()->getNodeWallets(), "test refresh");
    // (The profile's third node wallet, missing from this answer, stays.)
    ASSERT_TRUE(spinUntil([&] {
        return !rechecks.isEmpty() && controller()->nodeWallets().size() == 4 && nw::has(wallet("9"), nw::kBalBrvn);
    }));
    settle();
    EXPECT_EQ(reloads.size(), 1) << "the same selection keeps its claim history";
    EXPECT_EQ(rechecks.last().first().toString(), "2");
    EXPECT_EQ(nw::textOf(*controller()->selectedNodeWallet(), nw::kWalletId), "2");
    EXPECT_EQ(controller()->activeCount(), 2);
    EXPECT_EQ(controller()->inactiveCount(), 1);
    EXPECT_FALSE(nw::isExpired(wallet("2"), controller()->nowMillis()));
    EXPECT_EQ(nw::textOf(wallet("2"), nw::kLocation), "Loopback, Local, ZZ");
    EXPECT_EQ(nw::textOf(wallet("9"), nw::kLocation), "not-an-ip");
    // Only the new IP went to the IP service.
    QStringList asked;
    for (const HttpFake::Request &r : net.ipInfo().requests().mid(lookupsBefore))
        asked.append(r.path);
    EXPECT_EQ(asked, QStringList{"/127.0.0.3/json"});
    EXPECT_FALSE(view->walletPane()->renewButton()->isVisible());

    // The service fails the list (HTTP 500): the list stays.
    const QList<QVariantMap> kept = controller()->nodeWallets();
    HttpFake down;
    down.routeUnmatched([](const HttpFake::Request &) {
        return HttpFake::Reply::envelope(false, QStringLiteral("busy"), QJsonValue::Null, 500);
    });
    InstallSettings::instance().setValue(QStringLiteral("makerApiOrigin"), down.origin());
    run(controller()->getNodeWallets());
    InstallSettings::instance().setValue(QStringLiteral("makerApiOrigin"), net.makerApi().origin());
    app_test::flush();
    EXPECT_TRUE(view->readProblem()->isVisible());
    EXPECT_EQ(view->readProblemText()->text(),
              QStringLiteral("Your node wallets could not be read. The node service answered HTTP error 500."));
    EXPECT_EQ(controller()->nodeWallets(), kept);
    EXPECT_EQ(controller()->activeCount(), 2);
    EXPECT_EQ(controller()->inactiveCount(), 1);
    EXPECT_EQ(view->listPane()->activeCount()->text(), QStringLiteral("2")) << "the list read before stays";

    // Read again: the line goes.
    click(view->readAgainButton());
    ASSERT_TRUE(spinUntil([&] { return !view->readProblem()->isVisible(); }));
    EXPECT_FALSE(controller()->couldNotRead(NodeController::OpeningRead::Wallets));
}

TEST_F(NodeWalletsTest, AnswersOfAnOlderRefreshAndAfterSignOutAreDropped)
{
    storage().write(sign_in_tokens::kUserToken, QStringLiteral("scripted-token"));
    HttpFake other;
    InstallSettings::instance().setValue(QStringLiteral("makerApiOrigin"), other.origin());
    const auto answer = [](const QString &name) {
        QJsonObject w = walletJson(1, false, false, "127.0.0.1");
        w.insert("walletNodeName", name);
        return QJsonObject{{"status", true}, {"message", "Wallets"}, {"data", QJsonArray{w}}};
    };
    int calls = 0;
    other.route("/api/v1/wallet/getWallets", [&](const HttpFake::Request &) {
        ++calls;
        return calls == 1 ? HttpFake::Reply::json(answer("first")) : HttpFake::Reply::json(answer("second")).after(300);
    });
    other.route("/api/v1/refer/referNodes", HttpFake::Reply::json(QJsonObject{{"status", false}, {"message", "no"}}));
    other.route("/api/v1/refer/getRefer", HttpFake::Reply::json(QJsonObject{{"status", false}, {"message", "no"}}));
    openNode();
    ASSERT_TRUE(spinUntil([&] { return controller()->selectedNodeWallet() != nullptr; }));

    // A slow list answer, then a quick one: the slow one comes last and is dropped.
    other.route("/api/v1/wallet/getWallets", [&](const HttpFake::Request &) {
        ++calls;
        return calls == 2 ? HttpFake::Reply::json(answer("older")).after(400) : HttpFake::Reply::json(answer("newer"));
    });
    async::startDetached(controller()->getNodeWallets(), "older");
    ASSERT_TRUE(spinUntil([&] { return calls == 2; }));
    run(controller()->getNodeWallets());
    settle(600);
    EXPECT_EQ(nw::textOf(wallet("1"), nw::kNodeName), "newer");

    // A list asked for before the sign-out never comes back after it.
    other.route("/api/v1/wallet/getWallets", HttpFake::Reply::json(answer("late")).after(300));
    async::startDetached(controller()->getNodeWallets(), "late");
    run(controller()->signOut());
    settle(600);
    EXPECT_TRUE(controller()->nodeWallets().isEmpty());
    EXPECT_EQ(controller()->selectedNodeWallet(), nullptr);
    EXPECT_FALSE(controller()->hasUnboughtWallet());

    // Nor do the refer code and the refer report asked for before another sign-out.
    const QJsonObject code{{"referKey", "LATE-0001"}, {"dynamicLink", "http://127.0.0.1/invite/LATE-0001"}};
    const QJsonArray referred{QJsonObject{{"nodeID", 7}, {"nodeName", "late"}, {"nodeBuyTime", 1}}};
    other.route("/api/v1/refer/getRefer",
                HttpFake::Reply::json(QJsonObject{{"status", true}, {"message", "Refer"}, {"data", code}}).after(500));
    other.route("/api/v1/refer/referNodes",
                HttpFake::Reply::json(QJsonObject{{"status", true}, {"message", "Refer"}, {"data", referred}}).after(500));
    async::startDetached(controller()->rewards()->getReferCode(), "late code");
    async::startDetached(controller()->rewards()->getAllReferList(true), "late refer");
    run(controller()->signOut());
    settle(900);
    EXPECT_TRUE(controller()->ownReferCode().isEmpty());
    EXPECT_TRUE(controller()->inviteLink().isEmpty());
    EXPECT_TRUE(controller()->referNodes().isEmpty());
    EXPECT_FALSE(controller()->referCodeLoading());
    EXPECT_TRUE(controller()->showActivateReferCode());
}

// The password is shown once: "Close" needs the tick and the copy, the back
// key too, and the answer never reaches the log.
TEST_F(NodeWalletsTest, CreationShowsThePasswordOnceAndOnlyTickAndCopyClose)
{
    testing_support::LogCapture log;
    openSignedIn();
    run(controller()->createNewWallet());
    auto *dialog = topContent<node_account::PasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    const QString password = net.node().lastPassword();
    EXPECT_TRUE(isKeyPassword(password));
    EXPECT_EQ(dialog->password()->text(), password);
    ASSERT_TRUE(spinUntil([this] { return controller()->nodeWallets().size() == 4; })) << "the list read again";
    EXPECT_TRUE(controller()->hasUnboughtWallet());

    EXPECT_FALSE(dialog->closeButton()->isEnabled());
    click(dialog->agreeRow());
    EXPECT_TRUE(dialog->tick()->isChecked());
    ASSERT_TRUE(dialog->closeButton()->isEnabled());
    click(dialog->closeButton());
    EXPECT_EQ(toast(), QStringLiteral("Please copy Wallet Password first."));
    pressEsc();
    EXPECT_EQ(topContent<node_account::PasswordDialog>(), dialog);
    // Ticking twice unticks.
    click(dialog->agreeRow());
    EXPECT_FALSE(dialog->closeButton()->isEnabled());

    click(dialog->copyButton());
    EXPECT_EQ(toast(), QStringLiteral("Wallet Password Copied"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), password);
    pressEsc();
    EXPECT_EQ(topContent<node_account::PasswordDialog>(), dialog);
    click(dialog->agreeRow());
    pressEsc();
    app_test::flush();
    EXPECT_EQ(topContent<node_account::PasswordDialog>(), nullptr);
    EXPECT_FALSE(controller()->passwordAgreed());
    EXPECT_FALSE(controller()->passwordCopied());
    EXPECT_TRUE(controller()->shownPassword().isEmpty());
    EXPECT_FALSE(log.contains(password));

    // With a wallet still to be bought "+" only tells so.
    const qsizetype created = net.node().requests("wallet/createWallet").size();
    controller()->onAddWallet();
    EXPECT_EQ(topDialogTitle(), QStringLiteral("Already Have Wallet"));
    d.hide();

    // A refused creation: the error, no password. (The balance run of the
    // list read above asks the maker's API too; on a loaded machine it may
    // still run.)
    ASSERT_TRUE(spinUntil([this] { return !controller()->balancesLoading(); }));
    HttpFake refusing;
    refusing.routeUnmatched(
        [](const HttpFake::Request &) { return HttpFake::Reply::envelope(false, QStringLiteral("Wallet limit reached")); });
    InstallSettings::instance().setValue(QStringLiteral("makerApiOrigin"), refusing.origin());
    run(controller()->createNewWallet());
    InstallSettings::instance().setValue(QStringLiteral("makerApiOrigin"), net.makerApi().origin());
    EXPECT_EQ(toast(), QStringLiteral("Wallet limit reached"));
    EXPECT_EQ(topContent<node_account::PasswordDialog>(), nullptr);
    // (The balance run of the list before may still ask the service meanwhile.)
    EXPECT_EQ(refusing.requests("/api/v1/wallet/createWallet").size(), 1);
    EXPECT_TRUE(spinUntil([&] { return refusing.requests("/api/v1/wallet/getWallets").size() == 1; })) << "then the list";
    EXPECT_EQ(net.node().requests("wallet/createWallet").size(), created);
}

TEST_F(NodeWalletsTest, SignOutRemovesTheFiveKeysOnlyAndCancelChangesNothing)
{
    storage().write(QStringLiteral("OWN_REFER_CODE"), QStringLiteral("ABCDEF-1234"));
    storage().write(QStringLiteral("INVITE_LINK"), QStringLiteral("http://127.0.0.1/i"));
    storage().write(QStringLiteral("REFER_ACTIVATED"), false);
    storage().write(QStringLiteral("SELECTED_CHAIN_ID"), QStringLiteral("1"));
    NodeView *view = openSignedIn();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->overlay()->isVisible());

    click(view->powerButton());
    EXPECT_EQ(topDialogTitle(), QStringLiteral("Delete Account"));
    click(topContent<ui::DView>()->leftButton());
    EXPECT_EQ(window->overlay()->top(), nullptr);
    EXPECT_TRUE(controller()->isSignedIn());
    EXPECT_EQ(controller()->nodeWallets().size(), 3);

    click(view->powerButton());
    click(topContent<ui::DView>()->rightButton());
    ASSERT_TRUE(spinUntil([&] { return view->state() == QStringLiteral("signedOut") && !window->overlay()->top(); }));
    for (const char *key : {"USER_TOKEN", "USER_REFRESH_TOKEN", "OWN_REFER_CODE", "INVITE_LINK", "REFER_ACTIVATED"})
        EXPECT_FALSE(storage().contains(QString::fromLatin1(key))) << key;
    EXPECT_TRUE(storage().contains(QStringLiteral("SELECTED_CHAIN_ID")));
    EXPECT_TRUE(controller()->nodeWallets().isEmpty());
    EXPECT_EQ(controller()->totalUnclaimed(), 0.0);
    EXPECT_EQ(controller()->activeCount(), 0);
    EXPECT_TRUE(controller()->ownReferCode().isEmpty());
    EXPECT_TRUE(controller()->showActivateReferCode());

    // Signed out: empty list under the overlay, waiting panes, back and help only.
    EXPECT_TRUE(view->overlay()->isVisible());
    EXPECT_TRUE(view->listPane()->showsEmpty());
    EXPECT_EQ(view->listPane()->totalText(), QStringLiteral("0.0000"));
    EXPECT_EQ(view->listPane()->activeCount()->text(), QStringLiteral("0"));
    EXPECT_TRUE(view->panesWaiting());
    EXPECT_TRUE(view->helpButton()->isVisible());
    for (QWidget *hidden : {static_cast<QWidget *>(view->addButton()), static_cast<QWidget *>(view->powerButton()),
                            static_cast<QWidget *>(view->openInNewButton()), view->referRow(),
                            static_cast<QWidget *>(view->activateReferLink()), view->referPlaceholder()})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
}

TEST_F(NodeWalletsTest, InformationDialogAsksWithTheLicenceKeyAloneAndReportsARefusal)
{
    NodeView *view = openSignedIn();
    ASSERT_NE(view, nullptr);
    click(view->walletPane()->statusRow());
    node_info::NodeInfoDialog *dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (dialog = topContent<node_info::NodeInfoDialog>()) != nullptr; }));
    EXPECT_EQ(dialog->rows().nodeType, QStringLiteral("Lite Node"));
    EXPECT_EQ(dialog->rows().port, QStringLiteral("30303"));
    EXPECT_EQ(dialog->rows().lastBlock, QStringLiteral("123456"));
    EXPECT_TRUE(dialog->rows().running);
    const HttpFake::Request asked = net.node().requests("geth/getNodeData").last();
    EXPECT_EQ(asked.body, R"({"licenceKey":"LOCAL-NODE-KEY-0001"})");
    EXPECT_TRUE(asked.header("Authorization").isEmpty());
    // Neither a tap outside nor the back key closes it.
    pressEsc();
    EXPECT_EQ(topContent<node_info::NodeInfoDialog>(), dialog);
    app_test::LinkRecorder links;
    click(dialog->lastBlockRow());
    ASSERT_EQ(links.opened.size(), 1);
    EXPECT_EQ(links.opened.first().toString(), InstallSettings::instance().value("networkStatsUrl"));
    click(inTopLayer<QAbstractButton>(QStringLiteral("closeButton")));
    EXPECT_EQ(window->overlay()->top(), nullptr);

    // The second node is unknown to the service: the message, no dialog.
    controller()->selectNodeWallet("2");
    click(view->walletPane()->statusRow());
    ASSERT_TRUE(spinUntil([&] { return toast() == QStringLiteral("Node not found"); }));
    app_test::flush();
    EXPECT_EQ(window->overlay()->top(), nullptr);
}

// The bridge tab's controller on the local network profile: its start-up
// (networks, the configuration's name rule, tokens, fee), the "Server Error"
// dialog, restarts on a change of the selected network, the form's checks
// and the history from the maker's API.
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QThread>

#include <iostream>

#include "BridgeFixture.h"
#include "app/modules/convert/ConvertController.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "core/common/OutsideText.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/Storage.h"
#include "support/Heartbeat.h"
#include "support/LogCapture.h"
#include "ui/toast/BrevaneToast.h"

using app_test::flush;
using app_test::spinUntil;
using testing_support::LocalBridge;

namespace {

// Has the full form of an address, 0x and 40 hex digits. All its letters are lower case, so it
// carries no mixed-case checksum.
const QString kRecipient = QStringLiteral("0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed");

class BridgeControllerTest : public bridge_test::BridgeTest
{
protected:
    // Keeps the order of the token list, so one comparison checks both which tokens were taken and
    // how they are sorted.
    QStringList tickers() const
    {
        QStringList out;
        for (const AssetsModel &t : bridge()->tokens())
            out << t.ticker;
        return out;
    }
    // Only starts the request and returns. The caller has to spin the event loop until the answer
    // shows in history() or in a toast.
    void history(bool silent) { async::startDetached(bridge()->getBridgeTrx(silent), QStringLiteral("Bridge History")); }
};

TEST_F(BridgeControllerTest, StartsOnTheFirstNetworkAndFindsItsEntryByTheNameRule)
{
    // The second amount is the BRVN balance: the "10" here is what selectedToken()->balance shows
    // at the end of the start-up.
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("0"));
    BridgeController *c = openBridge(w.row);
    // An ASSERT, because the lines below dereference the optional and would be undefined on an
    // empty one.
    ASSERT_TRUE(c->homeChain().has_value());
    EXPECT_EQ(c->homeChain()->chainName, "Mainnet");
    // The network list says "Mainnet" where the configuration says "Brevane". nameOf() translates,
    // and homeConfig() is the entry found under the translated name.
    EXPECT_EQ(BridgeController::nameOf(c->homeChain()), "Brevane");
    EXPECT_EQ(c->homeConfig()->name, "Brevane");
    ASSERT_EQ(c->destinationChains().size(), 1);
    EXPECT_EQ(c->destinationChain()->chainName, "Polygon");
    // This id is the one in the configuration entry, which is numbered apart from the chain's own
    // id.
    EXPECT_EQ(c->destinationConfig()->id, LocalBridge::kPolygonDomain);
    // WMATIC is listed but has no token row on the own network.
    EXPECT_EQ(tickers(), QStringList({"BRVN", "WBRV"}));
    EXPECT_EQ(c->selectedConfigToken()->resourceId, net.bridge().resourceId("BRVN"));
    EXPECT_EQ(c->bridgeFee(), LocalBridge::kOwnFee);
    // The balance is read from the node and may land after the bridge is ready, so it is awaited
    // and not compared at once.
    EXPECT_TRUE(spinUntil([c] { return c->selectedToken()->balance == "10"; }));
    // The funded account's transfers are not this wallet's.
    EXPECT_TRUE(c->history().isEmpty());

    // The second token is the one the deposit names.
    c->onTokenChange(c->tokens().at(1));
    EXPECT_EQ(c->selectedConfigToken()->resourceId, net.bridge().resourceId("WBRV"));
}

TEST_F(BridgeControllerTest, AConfigurationThatIsNoListGivesServerErrorAndRetryStartsAgain)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"));
    // An object at the top level is refused as a whole, so there is no list to look through. A
    // list with a missing entry takes another path, shown in the next test.
    net.bridge().setConfig(QJsonObject{{"Brevane", 1}});
    nav().push(QStringLiteral("/convert"), QVariant::fromValue(w.row));
    ASSERT_TRUE(waitForDialog(BridgeController::kServerError));
    EXPECT_FALSE(bridge()->isReady());
    EXPECT_TRUE(bridge()->tokens().isEmpty());

    // The good configuration has to be back before the tap, or "Retry" would read the same object
    // and end in the dialog again.
    net.bridge().resetConfig();
    clickInTopLayer(QStringLiteral("rightButton")); // "Retry"
    ASSERT_TRUE(spinUntil([this] { return bridge()->isReady(); }));
    EXPECT_EQ(tickers(), QStringList({"BRVN", "WBRV"}));
}

TEST_F(BridgeControllerTest, AConfigurationWithoutTheHomeEntryLogsAndLoadsNoHistory)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"));
    QJsonArray config = net.bridge().defaultConfig();
    // The first entry is the home network's. What remains is still a valid list, so parsing
    // succeeds and only the lookup of "Brevane" finds nothing.
    config.removeFirst();
    net.bridge().setConfig(config);
    // The capture has to exist before the route is pushed, as the start-up may log while the page
    // opens.
    testing_support::LogCapture log;
    // Forgets earlier requests, so the last expectation counts only what this start-up asked.
    net.makerApi().clearRequests();
    nav().push(QStringLiteral("/convert"), QVariant::fromValue(w.row));
    ASSERT_TRUE(spinUntil([&log] { return log.contains("Bridge Init Error = "); }));
    // Lets queued work run after the log line. Without it, the checks for no dialog and no history
    // request could pass merely by looking too early.
    flush();
    EXPECT_EQ(topDialogTitle(), "");
    EXPECT_FALSE(bridge()->isReady());
    // The home network comes from the network list and not from the configuration, so it is known
    // even though the start-up failed.
    EXPECT_EQ(BridgeController::nameOf(bridge()->homeChain()), "Brevane");
    EXPECT_TRUE(bridge()->tokens().isEmpty());
    EXPECT_TRUE(net.makerApi().requests("/api/v1/bridge/getTrxList").isEmpty());
}

TEST_F(BridgeControllerTest, ANewNetworkRestartsFromAClearStateAndAnOlderStartUpStopsQuietly)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("0"));
    BridgeController *c = openBridge(w.row);
    // A valid amount and address make the transfer startable first, so the false after the switch
    // shows that the state was really cleared.
    c->onAmountChange(QStringLiteral("1"));
    c->onAddressChange(kRecipient);
    ASSERT_TRUE(c->canStartTransfer());
    // Taken as a copy, because the restart replaces the list it comes from.
    const Chain polygon = c->destinationChains().first();

    // Two changes in a row: the first start-up is overtaken by the second.
    storage().write(BridgeController::kSelectedChainKey, QString::number(c->homeChain()->id));
    // Writing the setting is all it takes to restart. No event loop runs between the two writes or
    // before the checks below, so the old state must be cleared within the write itself.
    storage().write(BridgeController::kSelectedChainKey, QString::number(polygon.id));
    EXPECT_FALSE(c->canStartTransfer());
    EXPECT_FALSE(c->hasBridgeService());
    EXPECT_EQ(c->amountText(), "");
    EXPECT_TRUE(c->tokens().isEmpty());
    ASSERT_TRUE(spinUntil([c] { return c->isReady(); }));
    EXPECT_EQ(c->homeChain()->chainName, "Polygon");
    EXPECT_EQ(c->destinationChain()->chainName, "Mainnet");
    // The tokens now come from Polygon's entry, matched against the token rows of that network, so
    // nothing of the earlier list may remain.
    EXPECT_EQ(tickers(), QStringList({"WMATIC"}));
    // Both loading dialogs are gone, whatever order they closed in.
    ASSERT_TRUE(spinUntil([this] { return window->overlay()->depth() == 0; }));
}

TEST_F(BridgeControllerTest, ADestinationWithoutAnEntryGivesAnErrorToastNotATransfer)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("0"));
    BridgeController *c = openBridge(w.row);
    ASSERT_TRUE(spinUntil([c] { return c->selectedToken()->balance == "10"; }));
    // A copy of a real network with only its name changed, so the one thing that can fail is the
    // lookup of its configuration entry by name.
    Chain nowhere = c->destinationChains().first();
    nowhere.chainName = QStringLiteral("Nowhere");
    c->onDestinationChainChange(nowhere);
    EXPECT_FALSE(c->destinationConfig().has_value());
    c->onAmountChange(QStringLiteral("1"));
    c->onAddressChange(kRecipient);
    // Called directly, so the refusal is reached whatever state the start button is in.
    async::startDetached(c->checkBridgeFee(), QStringLiteral("Bridge Transfer"));
    ASSERT_TRUE(spinUntil([] { return BrevaneToast::current() != nullptr; }));
    EXPECT_EQ(BrevaneToast::current()->message(), BridgeController::kNotReady);
    // No dialog or sheet was opened either: the transfer stopped before asking the user for
    // anything.
    EXPECT_EQ(window->overlay()->depth(), 0);
}

TEST_F(BridgeControllerTest, AHostileConfigurationIsReadOffTheWindowAndBounded)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("0"));
    BridgeController *c = openBridge(w.row);
    const QJsonArray real = net.bridge().defaultConfig();
    // Builds on a real entry and replaces only name and id, so an entry is dropped for the one
    // property its case is about.
    const auto entry = [&real](const QJsonValue &name, const QJsonValue &id) {
        QJsonObject e = real.at(1).toObject();
        e.remove(QStringLiteral("tokens")); // 75,000 of them stay under the HTTP client's 32 MB
        e.insert(QStringLiteral("name"), name);
        e.insert(QStringLiteral("id"), id);
        return e;
    };
    struct Case
    {
        const char *name;
        QJsonArray config;
    };
    // Each case begins with the real entries and gets its bad ones appended, so the bridge must
    // still become ready from the front of the list.
    QList<Case> cases{{"75,000 entries", real}, {"a name of 10 MB", real}, {"an id of 1e308", real}};
    // The remainder keeps every id within 0 to 255, for example 300 becomes 44. The entries are
    // therefore valid one by one, and only the cap on their number can drop them.
    for (int i = 0; i < 75000; ++i)
        cases[0].config.append(entry(QStringLiteral("Network %1").arg(i), i % 256));
    // 10 * 1024 * 1024 gives 10,485,760 characters. The id 7 is valid, so the length of the name
    // alone rules the entry out.
    cases[1].config.append(entry(QString(10 * 1024 * 1024, QLatin1Char('n')), 7));
    // 1e308 is a finite double but far beyond any 64-bit integer, so it has to be checked before
    // it is converted.
    cases[2].config.append(entry(QStringLiteral("Far"), 1e308));
    // The configurations come from a server on a thread of its own: the
    // stall measured is the wallet's, not the test server's writing.
    QThread serving;
    serving.start();
    // Has no parent, since Qt does not move an object with a parent to another thread. From the
    // move on it may only be touched through calls queued to that thread.
    auto *server = new testing_support::HttpFake();
    server->moveToThread(&serving);
    const QString origin = InstallSettings::instance().tokenServerOrigin();
    InstallSettings::instance().setValue(QStringLiteral("tokenServerOrigin"), server->origin());
    // A guard, because a failing ASSERT leaves the test at once. The order matters: the server is
    // deleted on its own thread while that thread's event loop still runs, as the blocking call
    // would otherwise wait for ever. Only then is the thread ended and waited for, since a QThread
    // must not be destroyed while running.
    const auto cleanUp = qScopeGuard([&] {
        InstallSettings::instance().setValue(QStringLiteral("tokenServerOrigin"), origin);
        QMetaObject::invokeMethod(
            server, [server] { delete server; }, Qt::BlockingQueuedConnection);
        serving.quit();
        serving.wait();
    });
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Written out before the heartbeat starts, so the cost of building a huge body is not
        // counted as a stall.
        const QByteArray body = QJsonDocument(k.config).toJson(QJsonDocument::Compact);
        // Runs on the server's thread and blocks until done, so the new body is in place before
        // the wallet asks for it.
        QMetaObject::invokeMethod(
            server,
            [server, body] {
                server->route(QStringLiteral("/bridgeConfig.json"),
                              testing_support::HttpFake::Reply::text(body, "application/json"));
            },
            Qt::BlockingQueuedConnection);
        testing_support::LogCapture log;
        testing_support::Heartbeat beat;
        beat.start();
        async::startDetached(c->setPreData(std::nullopt), QStringLiteral("Bridge Start"));
        ASSERT_TRUE(spinUntil([c] { return c->isReady(); }));
        // Work queued by the start-up still belongs to the measured stretch, so it runs before the
        // heartbeat stops.
        flush();
        const double stall = beat.stop();
        std::cout << "[ stall    ] " << k.name << ": the window stood still for at most " << stall << " ms\n";
        // The figure is printed and recorded only; no expectation sets a limit on it.
        RecordProperty(k.name, QString::number(stall).toStdString());
        // The real entries are read; what lies beyond the cap or is no entry is not.
        EXPECT_EQ(c->homeConfig()->name, "Brevane");
        EXPECT_LE(c->bridgeConfig().size(), bridge_config::kMaxEntries);
        // Guards against a log line that quotes outside text in full: the name of 10 MB would
        // break the 300 characters at once. The extra 200 for HTTP records leave room for what
        // stands around the body.
        for (const QString &line : log.lines()) {
            // HTTP records quote a body cut to outside_text::kMaxLogBody; every other line is short.
            const bool record = line.startsWith(QStringLiteral("⬆️")) || line.startsWith(QStringLiteral("⬇️"));
            EXPECT_LE(line.size(), record ? outside_text::kMaxLogBody + 200 : 300) << line.left(120).toStdString();
        }
    }
    // The controller still holds the last case's configuration here, the one "Far" was appended
    // to.
    EXPECT_EQ(bridge_config::entryNamed(c->bridgeConfig(), QStringLiteral("Far")), std::nullopt);
}

TEST_F(BridgeControllerTest, TheFormChecks)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("0"));
    BridgeController *c = openBridge(w.row);
    ASSERT_TRUE(spinUntil([c] { return c->selectedToken()->balance == "10"; }));
    struct Case
    {
        const char *amount;
        bool valid;
        const char *error;
    };
    // The last amount is 10 plus one unit of the 18th decimal. As a double it would round to 10
    // and pass, so the comparison with the balance must be exact. Zero, empty and unreadable
    // amounts are invalid but show no error.
    for (const Case &k : {Case{"10", true, ""}, Case{"0.5", true, ""}, Case{"0", false, ""}, Case{"", false, ""},
                          Case{"abc", false, ""}, Case{"10.000000000000000001", false, "You don't have sufficient BRVN"}}) {
        c->onAmountChange(QString::fromLatin1(k.amount));
        EXPECT_EQ(c->isAmountValid(), k.valid) << k.amount;
        EXPECT_EQ(c->errorText(), k.error) << k.amount;
    }
    // The loop ended on an amount with an error. A valid one is set again so that the texts below
    // can come only from the address.
    c->onAmountChange(QStringLiteral("10"));
    struct Address
    {
        QString text;
        bool valid, has;
        const char *error;
    };
    // Spaces around an address are ignored, and spaces alone count as no address, which is invalid
    // without an error. A short one counts as entered and gets the error.
    for (const Address &a :
         {Address{"  " + kRecipient + " ", true, true, ""}, Address{"0x123", false, true, "Please enter valid address"},
          Address{"   ", false, false, ""}}) {
        c->onAddressChange(a.text);
        EXPECT_EQ(c->isAddressValid(), a.valid) << a.text.toStdString();
        EXPECT_EQ(c->hasAddress(), a.has) << a.text.toStdString();
        EXPECT_EQ(c->errorText(), a.error) << a.text.toStdString();
    }
    // The first tap fills in the wallet's own address, the second empties the field again.
    c->onCheckBoxTap();
    EXPECT_EQ(c->addressText(), w.row.walletAddress);
    EXPECT_TRUE(c->isOwnAddress());
    c->onCheckBoxTap();
    EXPECT_EQ(c->addressText(), "");

    // An amount above the balance keeps its error while the address changes.
    c->onAmountChange(QStringLiteral("600"));
    // The first round ticks the box and the second unticks it, so the amount's error is checked
    // with a valid address and with none.
    for (int tick = 0; tick < 2; ++tick) {
        c->onCheckBoxTap();
        EXPECT_EQ(c->errorText(), "You don't have sufficient BRVN") << tick;
        EXPECT_FALSE(c->canStartTransfer());
    }
    // The address's own error speaks while it is the last check, then the amount's again.
    c->onAddressChange(QStringLiteral("0x123"));
    EXPECT_EQ(c->errorText(), "Please enter valid address");
    c->onAddressChange(kRecipient);
    EXPECT_EQ(c->errorText(), "You don't have sufficient BRVN");
    // The field is filled only once the balance has been read, hence the wait for the text.
    async::startDetached(c->onMaxTap(), QStringLiteral("Bridge MAX"));
    ASSERT_TRUE(spinUntil([c] { return c->amountText() == "10"; }));
    EXPECT_TRUE(c->isAmountValid());

    // An amount typed while MAX reads the balance stays; no toast.
    const QPointer<ui::ToastWidget> before = BrevaneToast::current();
    async::startDetached(c->onMaxTap(), QStringLiteral("Bridge MAX"));
    // Typed before the event loop gets a turn, so the answer of the balance read cannot have been
    // handled yet.
    c->onAmountChange(QStringLiteral("7"));
    int updates = 0;
    // Connected only after the typing, so an update sent by onAmountChange() is not mistaken for
    // the end of the read.
    const QMetaObject::Connection read = QObject::connect(c, &Controller::updated, [&updates] { ++updates; });
    ASSERT_TRUE(spinUntil([&updates] { return updates > 0; })); // the read landed
    QObject::disconnect(read);
    flush();
    EXPECT_EQ(c->amountText(), "7");
    // Compared with the toast from before and not with null, as an earlier one may still be
    // showing. The QPointer turns null if that toast is deleted meanwhile.
    EXPECT_EQ(BrevaneToast::current(), before.data());
}

TEST_F(BridgeControllerTest, TheHistoryKeepsTheServersOrderAndAFailureToastsAndKeepsIt)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"));
    const QString brvn = net.bridge().resourceId("BRVN");
    const QString hash = QStringLiteral("0x") + QString(64, QLatin1Char('d'));
    // Set before the tab opens, because the start-up itself reads the history. The numbers are
    // status, source and destination; the text "null" stands where there is no destination hash
    // yet.
    net.bridge().setHistory(w.row.walletAddress,
                            {LocalBridge::historyEntry(3, 1, 2, brvn, "4", hash, hash, 1765000000000),
                             LocalBridge::historyEntry(1, 2, 1, brvn, "2", hash, "null", 1765000100000)});
    BridgeController *c = openBridge(w.row);
    ASSERT_EQ(c->history().size(), 2);
    EXPECT_EQ(c->getStatus("3"), "Executed");
    EXPECT_EQ(c->getChainName("2"), "Polygon");
    // The upper-case form keeps its 0x prefix, so only the hex digits differ: ids are compared
    // without regard to case.
    EXPECT_EQ(c->getTokenName("1", brvn.toUpper().replace("0X", "0x")), "BRVN");
    EXPECT_EQ(c->getBlockExplorerUrl("Polygon"), net.polygonExplorer().origin());
    EXPECT_FALSE(c->canOpenLink("null"));

    net.bridge().setHistoryFailing(true);
    history(true);
    ASSERT_TRUE(spinUntil([] { return BrevaneToast::current() != nullptr; }));
    EXPECT_EQ(BrevaneToast::current()->message(), "Server Error");
    // A failed request leaves the rows already shown and does not empty the list.
    EXPECT_EQ(c->history().size(), 2);
}

TEST_F(BridgeControllerTest, OnlyTheNewestHistoryRequestCounts)
{
    const send_test::TestWallet w = bridgeWallet(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"));
    BridgeController *c = openBridge(w.row);
    const QString brvn = net.bridge().resourceId("BRVN");
    const QString hash = QStringLiteral("0x") + QString(64, QLatin1Char('d'));
    // The older request's answer comes last.
    net.bridge().setHistory(w.row.walletAddress, {LocalBridge::historyEntry(3, 1, 2, brvn, "1", hash, hash, 1)});
    net.bridge().setHistoryDelay(400);
    history(true);
    // Gives the first request time to reach the server while its delay is still 400 ms, before
    // delay and list are changed for the second.
    testing_support::spinFor(100);
    net.bridge().setHistoryDelay(0);
    net.bridge().setHistory(w.row.walletAddress, {LocalBridge::historyEntry(3, 1, 2, brvn, "2", hash, hash, 2),
                                                  LocalBridge::historyEntry(3, 1, 2, brvn, "3", hash, hash, 3)});
    history(true);
    ASSERT_TRUE(spinUntil([c] { return c->history().size() == 2; }));
    // The old answer is due about 300 ms after the second request, so 600 ms outlast it. It holds
    // one entry, so taking it would turn the size from 2 to 1.
    testing_support::spinFor(600);
    EXPECT_EQ(c->history().size(), 2);
}

TEST_F(BridgeControllerTest, AHistoryAnswerForTheWalletBeforeASwitchIsDropped)
{
    const send_test::TestWallet first = bridgeWallet(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"));
    const send_test::TestWallet second = bridgeWallet(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"));
    const QString brvn = net.bridge().resourceId("BRVN");
    const QString hash = QStringLiteral("0x") + QString(64, QLatin1Char('d'));
    net.bridge().setHistory(first.row.walletAddress, {LocalBridge::historyEntry(3, 1, 2, brvn, "1", hash, hash, 1)});
    // The second wallet has no transfers, so any row seen after the switch could only be the first
    // one's.
    net.bridge().setHistory(second.row.walletAddress, {});
    BridgeController *c = openBridge(first.row);
    ASSERT_EQ(c->wallet()->walletAddress, first.row.walletAddress);
    ASSERT_EQ(c->history().size(), 1);

    // The first wallet's answer is on its way when the picker switches wallets.
    net.bridge().setHistoryDelay(400);
    history(true);
    testing_support::spinFor(100);
    net.bridge().setHistoryDelay(0);
    auto *convert = ControllerRegistry::instance().findBuilt<ConvertController>();
    async::startDetached(convert->selectWallet(), QStringLiteral("Wallet Picker"));
    ASSERT_TRUE(spinUntil([convert] { return convert->walletPicker() != nullptr; }));
    // The position is looked up, so the test does not depend on the order in which the picker
    // lists the wallets.
    convert->onTapWallet(int(convert->pickerWallets().indexOf(second.row)));
    convert->onSelectPicked();
    // Checked without spinning: the bridge follows the new wallet within onSelectPicked(), and the
    // old rows are gone at the same moment.
    ASSERT_EQ(c->wallet()->walletAddress, second.row.walletAddress);
    EXPECT_TRUE(c->history().isEmpty());
    // Outlasts the 400 ms delay, so the late answer has arrived by the time the history is checked
    // again.
    testing_support::spinFor(700);
    EXPECT_TRUE(c->history().isEmpty()) << "the first wallet's transfers are not shown for the second";
}

} // namespace

/*
 * Sets up and drives the bridge tab for tests. The constructor adds the token rows and registers
 * the API service before a window exists; a test then funds a wallet, opens the tab and works
 * through the controller that the registry has built, not through the form's widgets. Transfers
 * run detached, so their progress is seen by spinning the event loop until a dialog shows.
 */
#include "BridgeFixture.h"

#include <QTabBar>

#include "app/modules/convert/ConvertView.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "core/common/Registry.h"

using app_test::flush;
using app_test::spinUntil;

namespace bridge_test {

BridgeTest::BridgeTest()
{
    run(db->addToken(QStringLiteral("Wrapped BRV"), QStringLiteral("WBRV"), std::nullopt, 18, net.wrappedCoin(),
                     QStringLiteral("9898")));
    run(db->addToken(QStringLiteral("Wrapped Matic"), QStringLiteral("WMATIC"), std::nullopt, 18,
                     net.token(QStringLiteral("WMATIC")).address, QStringLiteral("137")));
    // With no matching row both value(0) calls fall back to empty, so the id is "" and nothing is
    // read out of range.
    wbrvRowId = rows(QStringLiteral("SELECT id FROM token WHERE tokenTicker = 'WBRV'")).value(0).value(0);
    Registry::put<ApiService>(&api);
    // Static, so it holds beyond this test until the destructor sets 15 s again.
    BridgeController::setRefreshInterval(std::chrono::hours(1));
    net.bridge().resetConfig();
    net.bridge().setHistoryFailing(false);
}

BridgeTest::~BridgeTest()
{
    // The window goes first, and the flush runs its deferred deletes, while the service is still
    // registered. The base destructors would do this only after the member `api` is gone.
    window.reset();
    flush();
    Registry::remove<ApiService>();
    BridgeController::setRefreshInterval(std::chrono::seconds(15));
    net.bridge().resetConfig();
    net.bridge().setHistoryFailing(false);
}

send_test::TestWallet BridgeTest::bridgeWallet(const QString &brv, const QString &brvn, const QString &matic)
{
    send_test::TestWallet w = addWallet(QStringLiteral("Bridger"));
    // Amounts are compared as text: only exactly "0" skips the funding, "0.0" does not.
    if (brv != QLatin1String("0"))
        fundCoin(w.row.walletAddress, brv);
    if (brvn != QLatin1String("0")) {
        fundToken(net.token(QStringLiteral("BRVN")).address, w.row.walletAddress, units(brvn),
                  testing_support::LocalNetwork::kDeployerIndex);
        run(db->updateBalance(brvnRowId, QString::number(w.row.id), brvn, QStringLiteral("9898"), true));
    }
    if (matic != QLatin1String("0"))
        net.transferCoin(137, w.row.walletAddress, units(matic), 4);
    return w;
}

BridgeController *BridgeTest::openBridge(const Wallet &wallet)
{
    nav().push(QStringLiteral("/convert"), QVariant::fromValue(wallet));
    flush();
    if (auto *tabs = nav().currentPage()->findChild<QTabBar *>(QStringLiteral("convertTabs")))
        tabs->setCurrentIndex(1);
    // A failed wait is recorded but does not stop the test, so the result can still be null.
    EXPECT_TRUE(spinUntil([this] { return bridge() && bridge()->isReady() && !bridge()->isHistoryLoading(); }));
    flush();
    return bridge();
}

BridgeController *BridgeTest::bridge() const
{
    return ControllerRegistry::instance().findBuilt<BridgeController>();
}

QString BridgeTest::useRelay(const QString &matic)
{
    const QString relay = send_test::freshAddress();
    if (matic != QLatin1String("0"))
        net.transferCoin(137, relay, units(matic), 4);
    net.bridge().setPolygonRelay(relay);
    // The configuration is read at start-up: the tab reads it again.
    if (bridge()) {
        async::startDetached(bridge()->setPreData(std::nullopt), QStringLiteral("Bridge Start"));
        EXPECT_TRUE(spinUntil([this] { return bridge()->isReady(); }));
    }
    return relay;
}

void BridgeTest::fillForm(const QString &amount, const QString &address)
{
    bridge()->onAmountChange(amount);
    bridge()->onAddressChange(address);
}

void BridgeTest::startTransfer()
{
    async::startDetached(bridge()->checkBridgeFee(), QStringLiteral("Bridge Transfer"));
}

bool BridgeTest::waitForDialog(const QString &title, int timeoutMs)
{
    // An empty title would match at once when no dialog is up, since topDialogTitle() then answers
    // "".
    return spinUntil([this, title] { return topDialogTitle() == title; }, timeoutMs);
}

} // namespace bridge_test

#pragma once
// The stake tab on the local network profile: wallets with fresh keys funded
// by the test, stakes placed on chain straight through the services (not
// through the tab), "/convert" opened on a wallet, the stake check and the
// refresh timer fired only when the test says so, and an ApiService
// registered as start-up registers it.
#include <QPointer>
#include <QUrl>

#include <functional>
#include <utility>

#include "SendFixture.h"
#include "app/modules/convert/ConvertController.h"
#include "app/modules/convert/stake/StakeController.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Registry.h"
#include "core/eth/TxSender.h"
#include "core/stake/StakeService.h"
#include "core/stake/StakingService.h"
#include "store/api/ApiService.h"

namespace stake_test {

class StakeTest : public send_test::SendTest
{
protected:
    StakeTest()
    {
        // The staking pool API is asked through the registered client, as at start-up.
        Registry::put<ApiService>(&api);
        StakeController::setCheckDelay(std::chrono::hours(1));
        StakeController::setRefreshInterval(std::chrono::hours(1));
    }
    ~StakeTest() override
    {
        Registry::remove<ApiService>();
        StakeController::setCheckDelay({});
        StakeController::setRefreshInterval({});
    }

    eth::JsonRpcClient client() const { return eth::JsonRpcClient(QUrl(net.chain().rpcUrl())); }
    StakeService programme() const { return StakeService(client(), net.chain().chainId()); }
    StakingService native() const { return StakingService(client(), net.chain().chainId()); }

    // A wallet with 100 BRV and `brvn` BRVN on chain, and its balance rows.
    send_test::TestWallet fundedWallet(const QString &name, const QString &brvn, const QString &brv = QStringLiteral("100"))
    {
        send_test::TestWallet w = addWallet(name);
        fundCoin(w.row.walletAddress, brv);
        fundToken(net.token(QStringLiteral("BRVN")).address, w.row.walletAddress, send_test::units(brvn),
                  testing_support::LocalNetwork::kDeployerIndex);
        const QString walletId = QString::number(w.row.id);
        const QString coinRow = rows(QStringLiteral("SELECT id FROM chain WHERE chainId = '9898'")).value(0).value(0);
        run(db->updateBalance(coinRow, walletId, brv, QStringLiteral("9898"), false));
        run(db->updateBalance(brvnRowId, walletId, brvn, QStringLiteral("9898"), true));
        return w;
    }
    // A programme stake placed on chain for `w`.
    void stakeOnChain(const send_test::TestWallet &w, const QString &amount, int plan)
    {
        const StakeService s = programme();
        const QString brvn = net.token(QStringLiteral("BRVN")).address;
        if (run(s.getApproveValue(w.row.walletAddress, brvn)).lt(Big(amount)))
            EXPECT_TRUE(mined(run(s.getApproval(w.key, brvn))));
        EXPECT_TRUE(mined(run(s.stakeNow(amount, plan, w.key))));
    }
    // A native stake placed on chain for `w`; its id.
    qint64 nativeStakeOnChain(const send_test::TestWallet &w)
    {
        const StakingService s = native();
        EXPECT_TRUE(mined(run(s.stake(w.key, run(s.getStakingAmount())))));
        return run(s.getOwnStakes(w.row.walletAddress)).last().id;
    }
    bool mined(const QString &hash) const
    {
        return net.chain().receipt(hash).value(QStringLiteral("status")).toString() == QLatin1String("0x1");
    }

    // "/convert" on the store's first wallet, the stake tab loaded.
    void openConvert(const Wallet &wallet)
    {
        nav().push(QStringLiteral("/convert"), QVariant::fromValue(wallet));
        app_test::flush();
        ASSERT_TRUE(app_test::spinUntil([this] {
            StakeController *c = stake();
            return c && c->hasServices() && c->plans().size() == 3 && c->nativeLockedAmount() && !c->isStakesLoading()
                   && c->tokenBalance();
        }));
        app_test::flush();
    }
    // The picked product's form is in front.
    bool productInFront(bool native)
    {
        return stake()->isNativeSelected() == native
               && app_test::shownChild<QWidget>(nav().currentPage(), native ? "nativeForm" : "programmeForm");
    }
    // Clicks the product's card (on the stake tab) until its form is in
    // front. The figures reload after a write or a refresh rebuilds the
    // cards, which may take the card between finding and pressing it; then
    // the new card is clicked. `beforeClick` runs once, right before the
    // first card is pressed.
    void pickProduct(bool native, std::function<void()> beforeClick = {})
    {
        const QString card = native ? QStringLiteral("BRVStakeItem") : QStringLiteral("BRVNStakeItem");
        ASSERT_TRUE(clickUntil(
            [&]() -> QWidget * {
                QPointer<QWidget> item = app_test::shownChild<QWidget>(nav().currentPage(), card);
                if (item && beforeClick)
                    std::exchange(beforeClick, {})();
                return item.data();
            },
            [&] { return productInFront(native); }))
            << card.toStdString();
    }
    ApiService api;
    StakeController *stake() const { return ControllerRegistry::instance().findBuilt<StakeController>(); }
    ConvertController *convert() const { return ControllerRegistry::instance().findBuilt<ConvertController>(); }
};

} // namespace stake_test

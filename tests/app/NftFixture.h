#pragma once
// The NFT screen on the local network profile: the profile's wallet (account
// 0, which owns tokens #1, #2 and #4, the member NFTs #5 to #7, and has #2 listed) in the store, the
// controller's waits shortened, and the own chain put back as it was after
// each test, so tests that move tokens leave the profile's state alone.
#include <QJsonArray>
#include <QTabBar>

#include "AppFixture.h"
#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftGrid.h"
#include "app/modules/nft/NftView.h"
#include "app/routing/ControllerRegistry.h"
#include "core/eth/ReceiptPoller.h"
#include "store/api/ApiService.h"
#include "store/wallet/WalletService.h"
#include "support/LocalNetwork.h"

namespace app_test {

class NftTest : public StoreAppTest
{
protected:
    NftTest()
        : StoreAppTest([] { testing_support::LocalNetwork::shared().useSettings(); }),
          net(testing_support::LocalNetwork::shared()), snapshot(net.chain().snapshot())
    {
        db->setApiService(&api);
        NftController::setDefaultTimings(
            {std::chrono::minutes(10), std::chrono::milliseconds(300), std::chrono::milliseconds(50)});
        eth::ReceiptPoller::shared().setTimings({std::chrono::milliseconds(20), std::chrono::minutes(10)});
    }
    ~NftTest() override
    {
        window.reset();
        flush();
        db->onClose();
        NftController::setDefaultTimings({});
        eth::ReceiptPoller::shared().setTimings({});
        net.chain().revert(snapshot);
    }

    QString wallet() const { return net.fundedAddress(); }
    Wallet storeWallet()
    {
        run(WalletService::createWallet(net.phrase(), QStringLiteral("Main")));
        return run(db->getAllWallets()).first();
    }
    Chain ownChain()
    {
        for (const Chain &chain : run(db->getAllChain()))
            if (chain.chainId == QLatin1String("9898"))
                return chain;
        ADD_FAILURE() << "no own chain row";
        return {};
    }

    // "/nft" for the wallet on the own chain, pushed as the home screen does.
    NftView *openNft(const Wallet &row)
    {
        openWindow();
        nav().push(QStringLiteral("/nft"), QVariantMap{{QStringLiteral("wallet"), QVariant::fromValue(row)},
                                                       {QStringLiteral("chain"), QVariant::fromValue(ownChain())}});
        flush();
        return qobject_cast<NftView *>(nav().currentPage());
    }
    NftController *nft() const { return ControllerRegistry::instance().findBuilt<NftController>(); }

    // The token ids of a list, in order.
    QStringList ids(NftController::Tab tab) const { return nft() ? QStringList(nft()->list(tab).keys()) : QStringList(); }
    bool listsAre(const QStringList &owned, const QStringList &sell, const QStringList &store,
                  int ms = testing_support::kHangGuardMs) const
    {
        return spinUntil(
            [&] {
                return ids(NftController::Owned) == owned && ids(NftController::ForSell) == sell
                       && ids(NftController::Store) == store;
            },
            ms);
    }

    testing_support::LocalNetwork &net;
    QString snapshot;
    ApiService api{std::chrono::milliseconds(30000)};
};

} // namespace app_test

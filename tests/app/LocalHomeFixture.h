#pragma once
// The home screen on the local network profile: the store's chain rows point
// at the profile's chains and services, the store's runs have an ApiService, and the
// asset rows on screen can be found by ticker.
#include "AppFixture.h"
#include "HomeAssets.h"
#include "store/api/ApiService.h"
#include "support/LocalNetwork.h"

namespace app_test {

class LocalHomeTest : public StoreAppTest
{
protected:
    LocalHomeTest()
        : StoreAppTest([] { testing_support::LocalNetwork::shared().useSettings(); }),
          net(testing_support::LocalNetwork::shared())
    {
        db->setApiService(&api);
    }
    ~LocalHomeTest() override
    {
        window.reset();
        flush();
        db->onClose();
    }

    // The row of the asset once it is shown; null until then.
    static AssetItem *assetItem(HomeView *view, const QString &ticker) { return home_test::shownAsset(view, ticker); }

    testing_support::LocalNetwork &net;
    ApiService api{std::chrono::milliseconds(30000)};
};

} // namespace app_test

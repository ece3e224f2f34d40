#pragma once
// The home screen on a fresh store file: the two networks' rows at hand,
// their icons pointed at a closed loopback port (no test reaches out), and
// helpers that open "/home" and add wallets.
#include "AppFixture.h"
#include "app/modules/home/HomeController.h"
#include "app/modules/home/HomeView.h"

namespace app_test {

class HomeStoreTest : public StoreAppTest
{
public:
    // A test address: "0x" and 40 decimal digits ending in n.
    static QString address(int n);

protected:
    HomeStoreTest();

    // Opens "/home" (in a new window) and waits until its network's coin
    // and both networks are known.
    HomeView *openHome();
    HomeController *home() const { return view->controller(); }
    qint64 addWallet(const QString &name, int n);

    Chain mainnet;
    Chain polygon;
    HomeView *view = nullptr;
};

} // namespace app_test

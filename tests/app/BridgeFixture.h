#pragma once
// The convert screen's bridge tab on the local network profile: the store's
// chain rows point at the profile's two chains, BRVN and WBRV (9898) and
// WMATIC (137) are token rows, the bridge's configuration and history come
// from the profile's stand-ins, the receipt poll is quick and the history
// refresh waits until a test runs it.
#include "SendFixture.h"
#include "app/modules/convert/bridge/BridgeController.h"
#include "store/api/ApiService.h"

namespace bridge_test {

using send_test::kPin;
using send_test::units;

class BridgeTest : public send_test::SendTest
{
protected:
    BridgeTest();
    ~BridgeTest() override;

    // A fresh wallet holding `brv` on 9898, `brvn` BRVN (with its balance
    // row) and `matic` on 137.
    send_test::TestWallet bridgeWallet(const QString &brv, const QString &brvn, const QString &matic);
    // Opens "/convert" on the Bridge tab and waits for the tab's start-up.
    BridgeController *openBridge(const Wallet &wallet);
    BridgeController *bridge() const;
    // A relay on 137 that the configuration names from now on, holding
    // `matic` (nothing when "0").
    QString useRelay(const QString &matic);
    // The amount and address typed into the form, through the controller.
    void fillForm(const QString &amount, const QString &address);
    // "Start Transfer" on the controller.
    void startTransfer();
    // Waits for the dialog titled `title` on top.
    bool waitForDialog(const QString &title, int timeoutMs = testing_support::kHangGuardMs);

    ApiService api{std::chrono::milliseconds(30000)};
    QString wbrvRowId;
};

} // namespace bridge_test

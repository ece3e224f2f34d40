#pragma once
// The send screen on the local network profile: a fresh data folder and
// store whose chain rows point at the profile's chains, the profile's BRVN
// as a token row, wallets with fresh keys funded by the test, a stored PIN,
// short animations and a quick receipt poll, and helpers that find the
// screen's dialogs and answer the PIN sheet.
#include <QLineEdit>
#include <QPushButton>

#include <optional>

#include "AppFixture.h"
#include "app/modules/send/SendAmountDialog.h"
#include "app/modules/send/SendController.h"
#include "app/modules/send/SendView.h"
#include "support/LocalNetwork.h"
#include "ui/dialogs/SendConfirmationView.h"
#include "ui/pin/PinSheets.h"

namespace send_test {

inline const QString kPin = QStringLiteral("246810");

// Whole coins or tokens in units of `decimals`.
BigInt units(const QString &amount, int decimals = 18);
// An address no one else uses.
QString freshAddress();

struct TestWallet
{
    Wallet row;
    QString key; // "0x" + 64 hex
};

class SendTest : public app_test::StoreAppTest
{
protected:
    SendTest();
    ~SendTest() override;

    // ---- the chain and the store ----
    Chain ownChain();
    // A wallet row for a fresh key, stored encrypted as wallet creation does.
    TestWallet addWallet(const QString &name = QStringLiteral("Sender"));
    void fundCoin(const QString &address, const QString &amount);
    void fundToken(const QString &contract, const QString &address, const BigInt &amount, int fromIndex);
    BigInt tokenBalance(const QString &contract, const QString &owner);
    // The asset list entry of the chain's coin or of the token with `ticker`.
    AssetsModel asset(const Chain &chain, const QString &ticker);
    // (hash, from, to, value, fee, nonce, status) of the wallet's stored rows.
    QList<QStringList> trxRows(const QString &table);

    // ---- the screen ----
    SendController *openSend(const Wallet &wallet, const Chain &chain, std::optional<AssetsModel> asset = std::nullopt);
    SendView *sendView() const;
    SendAmountDialog *amountDialog() const;
    ui::SendConfirmationView *confirmation() const;
    // Types `recipient` into the field and waits for its contract lookup.
    void typeRecipient(const QString &recipient);
    // Next on the screen: the amount dialog opens and reads the balance.
    void openAmount();
    // Clicks the amount dialog's keys: digits, "." and "<" (backspace).
    void press(const QString &keys);
    // Next of the amount dialog: the confirmation opens.
    void toConfirmation();
    // Confirm, then the PIN typed on the sheet (scripted) or clicked on its pad.
    void confirmWithPin(const QString &pin, bool onPad = false);
    // Waits until send attempt `attempt` (counted from 1 since openSend)
    // has played its outcome and its waiting overlay has gone.
    void waitForOutcome(int attempt = 1);

    testing_support::LocalNetwork &net;
    QString brvnRowId;
    int attempts = 0; // waiting overlays shown since openSend
};

} // namespace send_test

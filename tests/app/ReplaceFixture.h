#pragma once
// Cancel, speed-up and the transaction detail on the home screen over the
// local network profile: the send fixture's wallets and PIN, plus sends
// signed at a chosen nonce (the node's pending count ignores its pool, so
// two held sends need their nonces given), their rows stored as the send
// screen stores them, and helpers that find the listed rows, answer the PIN
// sheet and run a replacement to its end.
#include <optional>

#include "SendFixture.h"
#include "app/modules/home/HomeController.h"
#include "app/modules/home/HomeView.h"
#include "app/modules/home/TransactionItem.h"

namespace replace_test {

// One send of a test wallet and its stored row.
struct Sent
{
    QString hash;
    QString to;
    QString value;
    qint64 nonce = 0;
};

class ReplaceTest : public send_test::SendTest
{
protected:
    HomeView *homeView();
    HomeController *home();

    // A funded wallet whose account has sent once (the node replaces
    // nothing at nonce 0), selected on the home screen.
    send_test::TestWallet readyWallet(int chainId = 9898);
    // The account's next nonce at the latest block.
    qint64 nextNonce(const send_test::TestWallet &wallet, int chainId = 9898);
    // Signs and sends `value` coins at `nonce` and stores the row as the
    // send screen does (Pending, fee "0.000042", its nonce), in the coin
    // asset of the chain row with `chainId`.
    Sent sendAt(const send_test::TestWallet &wallet, const QString &value, qint64 nonce, int chainId = 9898);

    // The most the transaction `hash` may pay as the node holds it (gas
    // price x gas limit), as its row stores it.
    QString ownFee(const QString &hash, int chainId = 9898);

    // The listed row of `hash`, once the home screen shows it.
    TransactionItem *listed(const QString &hash);
    std::optional<TransactionModel> model(const QString &hash);
    // (status, userAction) of the coin rows with `hash`; empty when none.
    QList<QStringList> state(const QString &hash);
    // (hash, from, to, value, fee, nonce, status, userAction) of every coin row.
    QList<QStringList> coinRows();

    // Runs the controller's cancel or speed-up of `hash`'s row; the PIN is
    // typed when the sheet asks (or the sheet closed when `pin` is empty).
    void replace(const QString &hash, ActionType action, const QString &pin = send_test::kPin);
    // Types `pin` on the sheet's pad once it is open, or closes the sheet.
    void answerPin(const QString &pin);

    QString rpc(int chainId = 9898) const;
};

} // namespace replace_test

#pragma once
// Buying and renewing a node key, kept beside NodeController (which owns one
// and reaches it through keys()): the plans and their prices re-read every
// 10 s while a flow is open (NodeKeyPrices.cpp), the plan dialog and the
// two-step buy and renew dialogs (NodeKeyDialogs.cpp), the top-up transfer
// from a local wallet (NodeKeyTransfer.cpp) and the purchase request
// (NodeKeyPurchase.cpp). The two flows are twins over their own state.
//
// A step that waits for its payment says so in words (from its first
// broadcast on) and may be left: Esc or a tap beside the dialog close it, the
// payment stays followed (PendingTopUps), an opening of the dialog for the
// same node wallet waits for it again, and its end is told by a toast when
// no dialog waits for it. Once the node refuses its re-sends, the step
// offers Cancel (flows::cancelHeld).
//
// Every closing of a flow's dialog starts a new generation of the flow: a
// price answer, a poll or a timer of an earlier opening changes nothing in a
// later one. Price updates are numbered as asked: only the newest one asked
// is applied, so the price shown is the last one asked for.
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

#include "app/flows/FollowedWait.h"
#include "app/modules/node/keys/KeyRules.h"
#include "app/modules/node/keys/PendingTopUps.h"
#include "store/node/NodeApi.h"
#include "store/rows/Wallet.h"

class NodeController;
class QTimer;
namespace ui {
class OverlayEntry;
}

class NodeKeys : public QObject
{
    Q_OBJECT
public:
    using Flow = node_keys::Flow;

    // One flow's state; the buy flow's fields have their renew twins here.
    struct State
    {
        QList<node_keys::Plan> prices; // the plan dialog's cards, Lite first
        QString keyType;               // "Lite", "Trial" or ""
        QString planStock = QStringLiteral("0");
        std::optional<BigInt> planPrice;           // BRV units of the plan; none while unknown or unquoted
        std::optional<node_keys::Amounts> amounts; // none while the price or the node balance is unknown
        QString blocked;                           // why the step cannot go on ("" when it can)
        std::optional<Wallet> payWallet;
        std::optional<BigInt> payWalletBalance; // its coins as last read; none until read
        bool nodeWalletFunded = false;
        bool payWalletSufficient = false;
        int transferStatus = 0; // 0 idle, 1 sending, 2 sent
        bool onSecondStep = false;
        QString pendingNote; // the transfer's receipt is not known yet
        QString pendingWord; // meanwhile the node's last word on its re-send ("" for none)
        QString waitingFor;  // the top-up the step waits for the chain to settle ("" when none)
        // Buy opened on a payment still on its way, before any plan was
        // chosen: once the chain ends it, the entry goes on (refer code, plan).
        bool heldFirst = false;
        QList<Wallet> walletRows;
        QList<bool> walletSelection;
        node_keys::PurchaseForm purchase;
        bool busy = false;     // the purchase request runs
        bool pinAsked = false; // the PIN sheet of a transfer or a purchase is open
        // A tapped Send runs (its PIN, the node wallet's balance read) until
        // its transfer is sent or it ends without one: no second Send meanwhile.
        bool sending = false;
        // The node wallet's balance as last read from the chain (by each
        // balance update and by a Send): the amounts are sized on it rather
        // than on the listed one.
        std::optional<BigInt> nodeBalanceRead;
    };

    explicit NodeKeys(NodeController *node);
    ~NodeKeys() override;

    const State &state(Flow flow) const { return m_state[int(flow)]; }
    QString appliedReferCode() const { return m_appliedReferCode; }
    // The node wallet being served, while one is.
    std::optional<QVariantMap> nodeWallet() const;
    // The node wallet's BRV (decimal text) the flow's amounts are sized on:
    // the chain's as last read, else the listed one.
    QString nodeBalance(Flow flow) const;

    // ---- entries ----
    // The buy entry: the referral check, the referral question or the
    // activation check, then the plan dialog. While a payment to the node
    // wallet served is on its way, its step is shown first instead.
    [[nodiscard]] QCoro::Task<void> checkReferByCode();
    // The renew entry: the activation check, then the renew dialog.
    [[nodiscard]] QCoro::Task<void> renewEntry();

    // ---- prices (NodeKeyPrices.cpp) ----
    [[nodiscard]] QCoro::Task<void> getNodePrice(Flow flow);
    [[nodiscard]] QCoro::Task<void> updateBalance(Flow flow);
    void onTransferInit(Flow flow);
    void startPlanRefreshing(Flow flow);

    // ---- dialogs (NodeKeyDialogs.cpp) ----
    ui::OverlayEntry *planDialogEntry() const { return m_planDialog; }
    ui::OverlayEntry *keyDialogEntry(Flow flow) const { return m_keyDialog[int(flow)]; }
    void selectPlanDialog();
    void choosePlan(int index);
    [[nodiscard]] QCoro::Task<void> selectPlan();

    // ---- the transfer step (NodeKeyTransfer.cpp) ----
    [[nodiscard]] QCoro::Task<void> onTransfer(Flow flow);
    void onSendNext(Flow flow);
    [[nodiscard]] QCoro::Task<void> selectWallet(Flow flow);
    ui::OverlayEntry *walletChooserEntry(Flow flow) const { return m_chooser[int(flow)]; }
    // The top-up the step waits for may be cancelled: the node refuses its
    // re-sends (flows::cancelOffered).
    [[nodiscard]] bool canCancelTopUp(Flow flow) const;
    // Cancels it (flows::cancelHeld): the PIN, then 0 to the paying wallet
    // itself at its nonce; the step waits on until the chain ends the two,
    // and offers Send again once the cancel took its place.
    [[nodiscard]] QCoro::Task<void> cancelTopUp(Flow flow);
    void markWallet(Flow flow, int row);
    [[nodiscard]] QCoro::Task<void> confirmWallet(Flow flow);

    // ---- the purchase step (NodeKeyPurchase.cpp) ----
    void onKeyPassChange(Flow flow, const QString &text);
    [[nodiscard]] QCoro::Task<void> onKeyPassPaste(Flow flow);
    void onKeyCaptchaChange(Flow flow, const QString &text);
    void refreshCaptcha();
    // "Buy" / "Renew": the fields' texts and the captcha key as shown.
    void submitPurchase(Flow flow);
    // While a purchase or renewal for the node wallet served is followed
    // (NodeServiceWrites.h): what the step says under its action, which is
    // off; "" otherwise.
    QString keyHeldNote() const;
    [[nodiscard]] QCoro::Task<void> onBuyKey(Flow flow, QString password, QString captcha);

    // ---- tests ----
    void setRefreshInterval(std::chrono::milliseconds interval) { m_refreshInterval = interval; }
    // The waits after a transfer's success receipt before the step moves on.
    void setSentDelay(std::chrono::milliseconds delay) { m_sentDelay = delay; }
    quint64 generation(Flow flow) const { return m_generation[int(flow)]; }
    // Stops both re-pricings (the node screen closes).
    void stop();

    // The end of the top-up `hash` is (or was just) told by a key dialog that
    // waits for it, of any opening of the node screen: its follow tells it
    // no more.
    [[nodiscard]] static bool endToldByADialog(const QString &hash);

private:
    friend class NodeController;
    void update();
    QWidget *context() const;
    bool isCurrent(Flow flow, quint64 generation) const { return generation == m_generation[int(flow)]; }
    void applyAmounts(Flow flow);
    void openKeyDialog(Flow flow);
    void onKeyDialogClosed(Flow flow);
    void goOnBuy();
    [[nodiscard]] QCoro::Task<void> afterActivation();
    [[nodiscard]] QCoro::Task<void> afterRenewActivation();
    [[nodiscard]] QCoro::Task<void> transferCoin(Flow flow, quint64 generation, Wallet payer, QString to, BigInt amount);
    // The step waits for a top-up of an earlier Send still on its way to the
    // node wallet served; false when there is none.
    bool followPendingTopUp(Flow flow);
    // The buy dialog opened on the top-up still on its way to the node wallet
    // served (or already open); false when there is none.
    bool openHeldPayment();
    [[nodiscard]] QCoro::Task<void> awaitTopUp(Flow flow, quint64 generation, QString to, node_keys::PendingTopUp topUp);
    // The node wallet's BRV read from the chain now; nothing when it cannot be read.
    [[nodiscard]] QCoro::Task<std::optional<BigInt>> nodeBalanceOnChain(QString address);
    // The step waits for the top-up `hash`: its follow reads at the poller's
    // pace meanwhile, and its last word is shown.
    void watchTopUp(Flow flow, const QString &hash);
    // Ends a Send that sends nothing: the message, and the step as the amounts now are.
    void stopTransfer(Flow flow, const QString &message);
    void moveOnLater(Flow flow, quint64 generation);
    // The top-ups whose end a dialog told while their follow still ran.
    static QSet<QString> &toldTopUps();

    NodeController *m_node;
    NodeApi m_api;
    State m_state[2];
    quint64 m_generation[2] = {0, 0};
    quint64 m_priceAsked[2] = {0, 0};
    quint64 m_priceApplied[2] = {0, 0}; // the newest update asked whose answer is shown
    QTimer *m_timer[2] = {nullptr, nullptr};
    QPointer<ui::OverlayEntry> m_planDialog;
    QPointer<ui::OverlayEntry> m_keyDialog[2];
    QPointer<ui::OverlayEntry> m_chooser[2];
    QPointer<flows::FollowedWait> m_waiting[2]; // while a step waits for a top-up
    QString m_appliedReferCode;
    std::chrono::milliseconds m_refreshInterval{10000};
    std::chrono::milliseconds m_sentDelay{1000};
};

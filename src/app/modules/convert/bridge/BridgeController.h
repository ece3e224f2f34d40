#pragma once
// The "Bridge" tab of the convert screen: moves a token from the home network
// (the network picked on the home screen, "SELECTED_CHAIN_ID") to another
// network through the bridge contract of the token server's configuration,
// and lists the wallet's bridge transfers from the maker's API every 15 s.
//
// Start-up (again on every change of the selected network) clears what the
// previous one found, reads the chain rows, the configuration, the home
// network's bridgeable tokens and the bridge fee; each run carries a
// generation, and a run that a newer one overtook stops without touching
// what the newer one shows. "Start Transfer" needs a completed start-up.
// What it reads from outside (the configuration, the fee) waits in place
// (flows::ReadWait::Shown::InPlace): the window stays usable, the pane says
// what is being read, and once the bound passed what could not be read,
// with a way to read it again (startNote, startFailure, readAgain).
//
// The transfer (BridgeTransfer.cpp): the wallet's balance on the destination
// must cover the relay fee and the fee of sending it; a relay short of the
// relay fee is paid first, on the destination network; an allowance short of
// the amount is approved; then the deposit. Each write asks for the PIN,
// and the next step waits for its receipt. Fees and balances are exact wei.
// Each write waits under flows::WriteWait (in words, a wait the user may
// leave) and is followed for the run (flows::FollowedWrites, kind
// kWriteKind): while one of the wallet's on the home or destination network
// is followed, from this opening or an earlier one, "Start Transfer" is off
// and heldNotice() says why.
#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/base/CustomController.h"
#include "app/flows/ReadWait.h"
#include "app/flows/SignedWriteFlow.h"
#include "app/modules/convert/bridge/BridgeConfig.h"
#include "app/modules/convert/bridge/BridgeRows.h"
#include "core/bridge/BridgeService.h"
#include "core/common/BigInt.h"
#include "core/models/AssetsModel.h"
#include "core/storage/KeyValueStore.h"
#include "store/database/Watch.h"
#include "store/rows/Balance.h"
#include "store/rows/Chain.h"
#include "store/rows/Wallet.h"

class ConvertController;
class QTimer;

namespace ui {
class OverlayEntry;
}
namespace flows {
class HeldForm;
}

class BridgeController : public CustomController
{
    Q_OBJECT
public:
    BridgeController();

    static inline const QString kSelectedChainKey = QStringLiteral("SELECTED_CHAIN_ID");
    static inline const QString kBridgeFee = QStringLiteral("Bridge Fee");
    static inline const QString kFeeForDeposit = QStringLiteral("Bridge fee for deposit");
    static inline const QString kApproveForTransfer = QStringLiteral("Approve for transfer");
    static inline const QString kDepositComplete = QStringLiteral("Deposit Complete");
    static inline const QString kFeeFailed = QStringLiteral("Failed to send bridge fee");
    static inline const QString kApprovalFailed = QStringLiteral("Approval Failed");
    static inline const QString kDepositFailed = QStringLiteral("Failed to deposit");
    static inline const QString kServerError = QStringLiteral("Server Error");
    static inline const QString kNotReady = QStringLiteral("The bridge is not available for these networks.");
    static inline const QString kNoBalance = QStringLiteral("The balance could not be read.");

    // The history refresh's interval (15 s; tests shorten it). Applies to
    // refreshes started afterwards.
    static void setRefreshInterval(std::chrono::milliseconds interval);

    // ---- state the pane draws ----
    QWidget *bridgeContext() const { return m_bridgeContext; }
    void setBridgeContext(QWidget *context) { m_bridgeContext = context; }
    ConvertController *convertController() const;
    std::optional<Wallet> wallet() const;
    const std::optional<Chain> &homeChain() const { return m_homeChain; }
    const std::optional<Chain> &destinationChain() const { return m_destinationChain; }
    const QList<Chain> &destinationChains() const { return m_destinationChains; }
    const std::optional<AssetsModel> &selectedToken() const { return m_selectedToken; }
    const QList<AssetsModel> &tokens() const { return m_tokens; }
    QString amountText() const { return m_amountText; }
    QString addressText() const { return m_addressText; }
    bool isAmountValid() const { return m_isAmountValid; }
    bool isAddressValid() const { return m_isAddressValid; }
    bool hasAddress() const { return m_hasAddress; }
    // The form's one error line: the amount's or the address's, whichever
    // check ran last, else the other's.
    QString errorText() const;
    const BigInt &bridgeFee() const { return m_bridgeFee; } // wei
    bool hasBridgeService() const { return m_bridgeService != nullptr; }
    const QList<BridgeConfigEntry> &bridgeConfig() const { return m_bridgeConfig; }
    const std::optional<BridgeConfigEntry> &homeConfig() const { return m_homeConfig; }
    const std::optional<BridgeConfigEntry> &destinationConfig() const { return m_destinationConfig; }
    const std::optional<BridgeConfigToken> &selectedConfigToken() const { return m_selectedConfigToken; }
    // The wallet's transfers as rows, in the server's order. Each new list
    // counts a revision; the change from the revision before is kept, so a
    // view that shows that one applies only what changed.
    const QList<bridge_rows::HistoryRow> &history() const { return m_history; }
    quint64 historyRevision() const { return m_historyRevision; }
    const bridge_rows::HistoryChange &historyChange() const { return m_historyChange; }
    bool isHistoryLoading() const { return m_isHistoryLoading; }
    // A start-up ran to its end (the configuration, tokens and fee are read).
    bool isReady() const { return m_isReady; }
    // A start-up runs (it has not reached its end, nor failed).
    bool isStarting() const { return m_starting; }
    // The start-up's read under way ("Reading the bridge fee."), and why the
    // last one could not read its value; "" when none.
    QString startNote() const;
    QString startFailure() const;
    // The start-up again, after a read that failed.
    void readAgain();
    // The selected token's balance is neither stored nor read from the node
    // (its read failed); while its text is "" and this is false, it is read.
    bool isBalanceNotRead() const { return m_balanceNotRead; }
    // The history could not be read while none was shown: why ("" else).
    const QString &historyFailure() const { return m_historyFailure; }
    static inline const QString kHistoryNote = QStringLiteral("Reading your bridge transfers.");
    static inline const QString kHistoryBeforeStart = QStringLiteral(
        "Your bridge transfers are read once the bridge's settings and fee are read.");
    static flows::ReadLabel configLabel();
    static flows::ReadLabel feeLabel();
    // The pane's "Start Transfer": a completed start-up, a valid form, no
    // transfer running and none of the wallet's bridge writes followed.
    bool canStartTransfer() const;
    // While a bridge write of the wallet is followed: what the form says of
    // it, with the node's last word; "" otherwise.
    QString heldNotice() const;
    // The form's hold: its notice offers Cancel once the node refuses the write.
    flows::HeldForm *heldForm() const { return m_hold; }
    bool isTransferring() const { return m_isTransferring; }
    static inline const QString kWriteKind = QStringLiteral("bridge");
    // The own-address box: the address field holds the wallet's address.
    bool isOwnAddress() const;
    // The name a chain row goes by on the pane ("Brevane" for "Mainnet").
    static QString nameOf(const std::optional<Chain> &chain);

    // ---- history rows ----
    bridge_rows::Lookup lookup() const;
    QString getStatus(const QString &status) const { return bridge_rows::statusOf(status).text; }
    QString getChainName(const QString &domainId) const { return lookup().chainName(domainId); }
    QString getTokenName(const QString &domainId, const QString &resourceId) const
    {
        return lookup().tokenName(domainId, resourceId);
    }
    QString getIconUrl(const QString &name) const { return lookup().iconUrl(name); }
    QString getBlockExplorerUrl(const QString &name) const { return lookup().explorerUrl(name); }
    bool canOpenLink(const QString &hash) const { return bridge_rows::canOpenLink(hash); }
    void openTrxDetail(const QString &name, const QString &hash) const;

    // ---- input ----
    QCoro::Task<void> onRefresh();
    void onAmountChange(const QString &text);
    // The token's exact balance, read on the home network's node.
    QCoro::Task<void> onMaxTap();
    void onAddressChange(const QString &text);
    QCoro::Task<void> onAddressPaste();
    void onAddressClear();
    void onCheckBoxTap();
    void onTokenChange(const AssetsModel &token);
    void onDestinationChainChange(const Chain &chain);
    // ConvertController's wallet changed.
    void onChangeWallet();

    // ---- the transfer ----
    QCoro::Task<void> checkBridgeFee();
    // The open deposit sheet's layer, or null.
    ui::OverlayEntry *depositSheet() const;

    // ---- start-up (also on a change of the selected network) ----
    QCoro::Task<void> setPreData(std::optional<QString> chainRowId);
    QCoro::Task<void> getBridgeTrx(bool silent);

signals:
    // onChangeWallet ran.
    void walletChanged();
    // The form's texts were set by the controller (MAX, paste, reset): the
    // pane shows them.
    void formTextsChanged();

protected:
    void onReady() override;
    void onClose() override;

private:
    void setNormalData();
    void setHistory(QList<bridge_rows::HistoryRow> rows, bridge_rows::HistoryChange change);
    QCoro::Task<void> getDestinationToken(quint64 generation);
    void getBalance();
    void checkAmount();
    // The selected token's balance in units on the node, shown once read;
    // none when it could not be read or the selection moved on.
    QCoro::Task<std::optional<BigInt>> exactBalance();
    // `units` of the token `tokenId` held by `address`, read at `generation`,
    // shown on the form while they are still its answer; false when not.
    bool showExactBalance(const QString &tokenId, const QString &address, quint64 generation, const BigInt &units);
    QCoro::Task<void> readExactBalance();
    void reloadDataDialog();
    void autoRefresh();
    void setAmountText(const QString &text);
    void setAddressText(const QString &text);
    void selectToken(std::optional<AssetsModel> token);

    // BridgeTransfer.cpp
    struct TransferPlan;
    QCoro::Task<void> runTransfer(std::shared_ptr<TransferPlan> plan);
    void walletBalErrorDialog(const BigInt &relayFee);
    QCoro::Task<bool> getFeeDialog(std::shared_ptr<TransferPlan> plan);
    QCoro::Task<bool> sendBridgeFee(std::shared_ptr<TransferPlan> plan);
    QCoro::Task<bool> checkApproval(std::shared_ptr<TransferPlan> plan);
    QCoro::Task<bool> getApproval(std::shared_ptr<TransferPlan> plan);
    QCoro::Task<void> onDepositDetailBS(std::shared_ptr<TransferPlan> plan);
    QCoro::Task<void> onStartTransfer(std::shared_ptr<TransferPlan> plan);
    // Signs and sends `write` on `chain` under its wait in words (a write
    // called `name`: "bridge deposit"), followed for the run, and waits for
    // its receipt on the chain's node; then closes the wait and toasts a
    // refusal, a failed receipt (`failedText`) or a pending one. The hash
    // once the receipt says it succeeded.
    QCoro::Task<std::optional<QString>> writeToReceipt(Wallet wallet, Chain chain,
                                                       std::function<QCoro::Task<QString>(QString, BigInt)> write,
                                                       QString failedText, flows::WriteLabel label);
    // The wallet and networks whose followed writes hold the form.
    void refreshHold();
    void resetAfterDeposit();

    QPointer<QWidget> m_bridgeContext;
    mutable QPointer<ConvertController> m_convertController;
    std::optional<Chain> m_homeChain;
    std::optional<Chain> m_destinationChain;
    QList<Chain> m_destinationChains;
    QList<Chain> m_allChains;
    std::optional<AssetsModel> m_selectedToken;
    QList<AssetsModel> m_tokens;
    WatchHandle<std::optional<Balance>> m_balanceSubscription;
    QString m_amountText;
    QString m_addressText;
    bool m_isAmountValid = false;
    bool m_isAddressValid = false;
    bool m_hasAddress = false;
    QString m_amountError;
    QString m_addressError;
    bool m_lastCheckWasAddress = false;
    BigInt m_bridgeFee = 0;
    std::shared_ptr<BridgeService> m_bridgeService;
    QList<BridgeConfigEntry> m_bridgeConfig;
    std::optional<BridgeConfigEntry> m_homeConfig;
    std::optional<BridgeConfigEntry> m_destinationConfig;
    std::optional<BridgeConfigToken> m_selectedConfigToken;
    QList<bridge_rows::HistoryRow> m_history;
    quint64 m_historyRevision = 0;
    bridge_rows::HistoryChange m_historyChange;
    bool m_isHistoryLoading = false;
    bool m_isReady = false;
    bool m_starting = false;
    bool m_balanceNotRead = false;
    QTimer *m_refreshTimer = nullptr;
    KeyValueStore::Subscription m_chainListener;
    QPointer<ui::OverlayEntry> m_depositSheet;
    QPointer<flows::ReadWait> m_startWait; // the newest start-up's reads from outside
    QString m_historyFailure;
    QPointer<ui::OverlayEntry> m_serverErrorDialog;
    quint64 m_generation = 0;     // of the start-ups
    quint64 m_historyRequest = 0; // of the history requests
    bool m_isTransferring = false;
    flows::HeldForm *m_hold;
};

#pragma once
// The send screen's state and logic: the recipient and its checks, the
// chain's assets with the wallet's balances, the amount keypad, and the send
// itself through the shared signed-write pipeline (fee, confirmation, PIN,
// write, stored row, receipt poll), with the waiting overlay's state.
//
// The route's argument is the map {"wallet": Wallet, "chain": Chain,
// "asset": AssetsModel (optional)}.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "app/base/CustomController.h"
#include "app/flows/FollowedWait.h"
#include "core/common/BigInt.h"
#include "core/eth/BoundedRead.h"
#include "core/eth/ReceiptPoller.h"
#include "core/models/AssetsModel.h"
#include "core/models/Enums.h"
#include "store/rows/Chain.h"
#include "store/rows/QueryRows.h"
#include "store/rows/Wallet.h"

class SendController : public CustomController
{
    Q_OBJECT
public:
    SendController();

    static inline const QString kInvalidAddress = QStringLiteral("Address not valid.");
    static inline const QString kOwnAddressWarning = QStringLiteral(
        "You are about to send to your own wallet address which may result in loss of funds.");
    static inline const QString kContractWarning = QStringLiteral(
        "you are about to send to a token contract which could result in a loss of funds.");
    static inline const QString kLookupRunning = QStringLiteral("%");
    static inline const QString kSentToast = QStringLiteral("Transaction Successful");

    // ---- state the views draw ----
    const Wallet &wallet() const { return m_wallet; }
    const Chain &chain() const { return m_chain; }
    const std::optional<AssetsModel> &selectedAsset() const { return m_selectedAsset; }
    const QList<AssetsModel> &assets() const { return m_assets; }
    // The recipient field as typed, and the recipient it means (no
    // surrounding blanks): what is checked, looked up, sent to and stored.
    QString addressText() const { return m_addressText; }
    QString recipient() const { return m_addressText.trimmed(); }
    bool isAddressValid() const { return m_isAddressValid; }
    QString addressWarning() const { return m_addressWarning; }
    QString addressError() const { return m_addressError; }
    QString tv() const { return m_tv; }
    bool sbe() const { return m_sbe; }
    TrXStatus trxStatus() const { return m_trxStatus; }
    // While a send whose answer was lost waits for its receipt (trxStatus
    // Waiting): the overlay's notice that it is followed; "" otherwise.
    QString followedNote() const { return m_followedNote; }
    static QString followedNoteFor(const QString &hash);
    // What the waiting overlay says: that the send is being signed and sent
    // (from the PIN to the first broadcast's answer; meanwhile, while it
    // waits for the node's answer to the write of the account before it,
    // that, naming it: WriteWait::turnNote), or followedNote.
    QString waitingNote() const;
    static QString sendingNote();
    // Meanwhile the node's last word on its re-send ("" for none).
    QString followedWord() const;
    // A send being sent, or followed and still unmined, can be left: back to
    // the home screen, where its row stays followed (or is stored and
    // followed once it is signed).
    bool canLeaveWaiting() const { return m_trxStatus == TrXStatus::Waiting && (m_sending || !m_followedNote.isEmpty()); }
    void leaveWaiting();
    // The toast of a followed send whose nonce another transaction took.
    static QString replacedNoteFor(const QString &hash);
    bool canPop() const { return m_canPop; }
    double gasFee() const { return m_gasFee; }
    // The selected asset's balance as the amount dialog shows it: exact from
    // the chain once read, else the stored one ("0" when none).
    QString balanceText() const;
    bool isBalanceExact() const { return exactForSelected() != nullptr; }

    QWidget *sendContext() const { return m_sendContext; }
    void setSendContext(QWidget *context) { m_sendContext = context; }

    // ---- the recipient ----
    void onAddressChange(const QString &text);
    QCoro::Task<void> onPaste();

    // ---- the amount dialog ----
    // Opens it (amountDialogRequested) unless there is no asset to send.
    void getAmountBS(std::optional<AssetsModel> am = std::nullopt, bool sbe = false, QString tv = QStringLiteral("0"));
    // The asset menu's choice: the amount starts again at "0".
    void chooseAsset(const AssetsModel &asset);
    void onKeyTap(const QString &digit);
    void leftButtonFunc();
    void rightButtonFunc();
    void onEnterAmount();
    // The whole balance; for the coin, the balance less the fee of sending it,
    // read under a flows::ReadWait (a fee not read is told, and no amount
    // comes).
    QCoro::Task<void> onMax();

    // ---- the send ----
    // The network fee of sending `amount`, in whole coins, its calls ended by
    // `deadline`; throws when it cannot be estimated.
    [[nodiscard]] QCoro::Task<double> getGasFee(QString amount, eth::Deadline deadline);
    // The confirmation and, once confirmed with the PIN, one send attempt.
    // `nFee`: shown instead of a new estimate (a retry after a failure).
    QCoro::Task<void> confirmationBS(AssetsModel asset, QString amount, bool sbe, QString from, QString to,
                                     std::optional<double> nFee = std::nullopt);
    // The waiting overlay's animation has ended: Confirm goes back to the
    // home screen, Cancel shows the confirmation again with the same fee.
    void onEnd(TrXStatus status);
    // The waiting overlay has gone.
    void onOverlayGone();
    // The receipt of a followed send: success, or the failure and then the
    // home screen; a wait that gave up goes back to the home screen. Its
    // row's end decides as well, whoever settled it (onFollowedRow).
    void onFollowedReceipt(eth::ReceiptOutcome outcome);

signals:
    void amountDialogRequested();
    void waitingOverlayRequested();
    void waitingOverlayCloseRequested();

protected:
    void onInit() override;
    void onClose() override;

private:
    // The waiting overlay closes and the send goes, back to the home screen.
    void leaveToHome();
    // How a followed send ended, by its receipt or by its row.
    enum class FollowedEnd { Mined, FailedOnChain, Replaced };
    // A followed send waits: the watch on its hash, its last word and its row.
    void startFollowedWait(const QString &hash);
    void stopFollowedWait();
    void onFollowedRow(std::optional<qint64> status);
    QCoro::Task<void> settleFailedRow(QString hash);
    void endFollowed(FollowedEnd end);
    struct Attempt
    {
        AssetsModel asset;
        QString amount;
        bool sbe = false;
        QString from;
        QString to;
        double fee = 0;
    };
    // The exact balance of one asset in its smallest unit.
    struct ExactBalance
    {
        AssetType type = AssetType::normal;
        QString id;
        BigInt units = 0;
        int decimals = 18;
    };

    QCoro::Task<void> getAssetsList();
    void onBalances(const QList<GetWalletBalanceByChinIdResult> &rows);
    void checkRecipient(const QString &text);
    QCoro::Task<void> contractCheck();
    QCoro::Task<void> readExactBalance();
    // The exact balance of `asset` held by `holder`, its calls ended by `by`;
    // throws what kept it from being read.
    static QCoro::Task<ExactBalance> readExact(AssetsModel asset, QString holder, QString rpcUrl,
                                               std::optional<int> decimals, eth::Deadline by);
    const ExactBalance *exactForSelected() const;
    [[nodiscard]] std::optional<int> tokenDecimals(const AssetsModel &asset) const;
    void setTv(QString tv);

    Wallet m_wallet;
    Chain m_chain;
    std::optional<AssetsModel> m_selectedAsset;
    QPointer<QWidget> m_sendContext;
    QString m_addressText;
    bool m_isAddressValid = false;
    QList<AssetsModel> m_assets;
    bool m_sbe = false;
    TrXStatus m_trxStatus = TrXStatus::Waiting;
    bool m_sending = false; // from the PIN to the first broadcast's answer
    QString m_followedNote;
    QString m_turnBefore; // the write it waits for to take its nonce (its hash), while it does
    QString m_followedHash;
    QPointer<flows::FollowedWait> m_followedWait;
    WatchHandle<std::optional<qint64>> m_followedRow;
    bool m_followedRowSeen = false;
    // The outcome's picture ends on the home screen, not the confirmation.
    bool m_homeAfterOutcome = false;
    bool m_canPop = false;
    QString m_addressWarning;
    QString m_addressError;
    WatchHandle<QList<GetWalletBalanceByChinIdResult>> m_balanceSubscription;
    QString m_tv = QStringLiteral("0");
    double m_gasFee = 0;
    std::optional<Attempt> m_attempt;

    // Answers that arrive for an older recipient or selection are dropped.
    quint64 m_lookupGeneration = 0;
    quint64 m_balanceGeneration = 0;
    std::optional<ExactBalance> m_exact;
};

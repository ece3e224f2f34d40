#pragma once
// The "Stake" tab of the convert screen, on the chain with id 9898: the BRVN
// token row, the wallet's coin and BRVN balances, the programme's plans, the
// figures of both product cards (refreshed every 60 s), the programme form
// with its calculator and the delayed stake check, and the wallet's own
// stakes of both products with the staking pool's reward entries. Works on
// ConvertController's wallet.
//
// A load or check answers for the wallet and form state it was asked for:
// an answer that arrives after a wallet change (or, for the check, after a
// later edit of the amount or plan) is dropped. Of overlapping loads of the
// own stakes, and of the product figures, the newest wins; an older one
// stops at its next read.
//
// `updated` redraws the product cards and the form; the own-stake lists
// follow `stakesChanged` alone, so typing in the form never touches them.
//
// The opening reads (the plans and product figures, the own stakes) wait in
// place (flows::ReadWait::Shown::InPlace), each pass ended by the bound:
// until a pass has read its values the tab says they are being read, or why
// they could not be read with a way to read them again; a value not read is
// never shown as 0 nor a list as empty. A stored balance that is not there
// yet is not read either.
//
// The reads before a write's confirmation (an allowance, a fee, the coin
// balance) wait under flows::ReadWait; every write waits under flows::WriteWait (in words, a wait the user may
// leave) and is followed for the run (flows::FollowedWrites, kind
// kWriteKind). While one of this screen runs, or one of the wallet's on the
// stake chain is followed (from this opening or an earlier one), no write
// starts (canWrite) and the form shows heldNotice().
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/base/CustomController.h"
#include "app/flows/ReadWait.h"
#include "app/modules/convert/stake/StakeRules.h"
#include "core/contracts/Erc20Service.h"
#include "core/eth/BoundedRead.h"
#include "core/eth/ReceiptPoller.h"
#include "core/stake/StakeService.h"
#include "core/stake/StakingService.h"
#include "store/database/Watch.h"
#include "store/rows/Balance.h"
#include "store/rows/Chain.h"
#include "store/rows/Token.h"
#include "store/rows/Wallet.h"

class ConvertController;
namespace flows {
class HeldForm;
}

class StakeController : public CustomController
{
    Q_OBJECT
public:
    StakeController();

    static inline const QString kRewardPoolSetting = QStringLiteral("stakeRewardPoolWallet");
    static inline const QString kPoolApiSetting = QStringLiteral("stakingPoolApiOrigin");

    // Programme stake reads asked at once while the lists load.
    static constexpr int kReadsInFlight = 8;

    // The 60 s refresh and the 1 s pause before a stake check (tests shorten
    // or lengthen them; {} restores the default).
    static void setRefreshInterval(std::chrono::milliseconds interval);
    static void setCheckDelay(std::chrono::milliseconds delay);

    // ---- state the tab draws ----
    QWidget *stakeContext() const { return m_stakeContext; }
    void setStakeContext(QWidget *context) { m_stakeContext = context; }
    ConvertController *convertController() const;
    const std::optional<Chain> &network() const { return m_network; }
    const std::optional<Token> &stakeToken() const { return m_stakeToken; }
    bool isNativeSelected() const { return m_isNativeSelected; }
    bool hasServices() const { return m_stakeService && m_stakingService; }
    const std::optional<QString> &nativeLockedAmount() const { return m_nativeLockedAmount; }
    const std::optional<QString> &nativeLockedPercent() const { return m_nativeLockedPercent; }
    const std::optional<QString> &tokenLockedAmount() const { return m_tokenLockedAmount; }
    const std::optional<QString> &tokenLockedPercent() const { return m_tokenLockedPercent; }
    const QList<PlanModel> &plans() const { return m_plans; }
    const std::optional<int> &selectedPlanIndex() const { return m_selectedPlan; }
    std::optional<PlanModel> selectedPlan() const;
    // None until the product figures are read.
    const std::optional<Big> &nativeStakeAmount() const { return m_nativeStakeAmount; }
    const std::optional<Big> &nextWeekReward() const { return m_nextWeekReward; }
    // Until the plans and figures were read once: the read under way, and why
    // the last pass could not read them ("" when neither). The same for the
    // own stakes.
    QString figuresNote() const;
    QString figuresFailure() const;
    QString stakesNote() const;
    QString stakesFailure() const;
    void readFiguresAgain();
    void readStakesAgain();
    static flows::ReadLabel plansLabel();
    static flows::ReadLabel figuresLabel();
    static flows::ReadLabel stakesLabel();
    // The native product's amount field (the stake amount with 2 places) and
    // the programme's amount field.
    QString nativeAmountText() const { return m_nativeAmountText; }
    QString amountText() const { return m_amountText; }
    const std::optional<QString> &coinBalance() const { return m_coinBalance; }
    const std::optional<QString> &tokenBalance() const { return m_tokenBalance; }
    bool isAmountValid() const { return m_isAmountValid; }
    bool canStake() const { return m_canStake; }
    // No write of the screen runs and none of the wallet's is followed on
    // the stake chain: a stake, claim or cancel may start.
    bool canWrite() const;
    // While a stake write of the wallet is followed: what the form says of
    // it, with the node's last word; "" otherwise.
    QString heldNotice() const;
    // The form's hold: its notice offers Cancel once the node refuses the write.
    flows::HeldForm *heldForm() const { return m_hold; }
    static inline const QString kWriteKind = QStringLiteral("stake");
    static inline const QString kWriteRunning = QStringLiteral("A stake write is on its way: wait for its outcome.");
    bool isCheckingStake() const { return m_isCheckingStake; }
    const stake_rules::Calculation &calculation() const { return m_calculation; }
    double calculatePercentage() const;
    bool isStakesLoading() const { return m_isStakesLoading; }
    int openStakeIndex() const { return m_openStakeIndex; }
    void setOpenStakeIndex(int index);
    const QList<StakingModel> &nativeStakes() const { return m_nativeStakes; }
    const QHash<qint64, QJsonArray> &stakeRewards() const { return m_stakeRewards; }
    const QList<StakeDetailModel> &programStakes() const { return m_programStakes; }
    // Counts every change of the lists and reward entries above.
    quint64 stakesRevision() const { return m_stakesRevision; }
    bool isRefreshing() const { return m_refreshTimer.isActive(); }

    // ---- loading ----
    QCoro::Task<void> setInitData();
    QCoro::Task<void> getDetails();
    QCoro::Task<void> getStakes(bool isRefresh);
    void getBalance();
    void onRefreshK();
    // ConvertController's wallet changed.
    void onChangeWallet();
    // 0: the native product; any other: the token stake programme.
    void onChangeStake(int index);

    // ---- the programme form ----
    void onAmountChange(const QString &text);
    void onMaxTap();
    void onPlanChange(int planIndex);
    // Runs a waiting stake check now, as if its pause had passed.
    void fireStakeCheckNow();
    // The refusal of the stake check.
    void stakeAlertDialog();

    // ---- writes (StakeActions.cpp) ----
    static inline const QString kStakePlaced = QStringLiteral("Stake placed successfully");
    static inline const QString kClaimed = QStringLiteral("Claim successfully");
    static inline const QString kCancelled = QStringLiteral("Stake cancelled successfully");
    // The receipt of a write sent on the stake chain.
    QCoro::Task<eth::ReceiptEnd> checkTrxStatus(QString hash);
    // The programme's "Stake Now": the allowance, the approval when short
    // (awaited to its receipt), then the deposit dialog and the stake.
    QCoro::Task<void> checkApproval();
    // The native "Stake Now": amount, fee and total, then the stake.
    QCoro::Task<void> onStakeConfirmationBS();
    // A programme stake's claim button: the monthly or the full claim of
    // the stake at position `position` of programStakes().
    QCoro::Task<void> monthlyClaimDialog(int position);
    QCoro::Task<void> totallyClaimDialog(int position);
    // A native stake's "Cancel Stake".
    QCoro::Task<void> withdrawStake(qint64 stakeId);

    // The reward history dialog of a native stake.
    void rewardHistory(const QJsonArray &entries, qint64 stakeId);

    // An own programme stake's figures.
    static bool isBonusQualified(double amount, double minimum) { return stake_rules::isBonusQualified(amount, minimum); }
    static Big getBonusReward(double amount, double minimum, double bonus)
    {
        return stake_rules::getBonusReward(amount, minimum, bonus);
    }
    static Big getTotalInterest(qint64 duration, double amount, double interest)
    {
        return stake_rules::getTotalInterest(duration, amount, interest);
    }

signals:
    // onChangeWallet ran.
    void walletChanged();
    // What the own-stake lists show changed: the stakes, their reward
    // entries, the loading state, the product, the open panel or a ticker.
    void stakesChanged();

protected:
    void onReady() override;
    void onClose() override;

private:
    static std::chrono::milliseconds &checkDelay();
    QCoro::Task<void> onDepositDetailBS(QString amount, int planIndex);
    QCoro::Task<void> claim(int position, bool full);
    // The confirmation of a claim or cancel: a warning dialog whose right
    // button asks for the PIN; true once it was given.
    QCoro::Task<bool> confirmWrite(QString title, QString message, QString leftText, QString rightText);
    // Every write of the screen: its confirmation, its wait in words, the
    // signature and send, the receipt and the failure or still-pending toast;
    // the hash once the receipt says it succeeded (StakeActions.cpp).
    struct WriteStep;
    QCoro::Task<std::optional<QString>> runWrite(Wallet wallet, Chain chain, WriteStep step);
    // runWrite's part once the PIN was given: the wait, the write and its receipt.
    QCoro::Task<std::optional<QString>> writeToReceipt(Wallet wallet, Chain chain, WriteStep step);
    // True when a write may start; else a toast says why.
    bool mayWrite();
    // A claim's or cancel's fee, read under a wait in words that the user may
    // leave and that ends within the bound (flows::ReadWait); none when it
    // could not be read (told; the log line `failureLog` when given) or the
    // wait was left. Callers name `read` first: GCC destroys a lambda that is
    // a temporary of a co_await expression twice.
    QCoro::Task<std::optional<Big>> writeFee(std::function<QCoro::Task<Big>(eth::Deadline)> read, QString failureLog = {});
    // A stake's confirmation: its fee and the wallet's coin balance, read
    // under one ReadWait (a value not read is told, never taken as 0: no
    // sheet opens; a failed fee also writes `failureLog` with the error);
    // then the sheet, whose "Stake Now" asks for the PIN. True once the PIN
    // was given.
    struct StakeSheet;
    QCoro::Task<bool> confirmStake(StakeSheet sheet);
    // The product figures and, not waited for, the lists again after a write;
    // the shown lists stay until the new ones arrive.
    void reloadAfterWrite();
    void stakesTouched();
    void reportFailure(const QString &text);
    QCoro::Task<void> runStakeCheck(quint64 formGeneration);
    void restartStakeCheck();
    // True while the load `load` of wallet generation `walletGeneration` is
    // the newest.
    bool isCurrentLoad(quint64 walletGeneration, quint64 load) const;
    // The pool's reward entries of each native stake, while the load is the newest.
    QCoro::Task<void> getStakeRewardList(quint64 walletGeneration, quint64 load);
    std::optional<Wallet> currentWallet() const;
    // The wallet and chain whose followed writes hold the form.
    void refreshHold();

    QPointer<QWidget> m_stakeContext;
    mutable QPointer<ConvertController> m_convertController;
    std::optional<Chain> m_network;
    std::optional<Token> m_stakeToken;
    bool m_isNativeSelected = true;
    std::shared_ptr<Erc20Service> m_tokenService;
    std::shared_ptr<StakeService> m_stakeService;
    std::shared_ptr<StakingService> m_stakingService;
    std::optional<QString> m_nativeLockedAmount;
    std::optional<QString> m_nativeLockedPercent;
    std::optional<QString> m_tokenLockedAmount;
    std::optional<QString> m_tokenLockedPercent;
    QTimer m_refreshTimer;
    QList<PlanModel> m_plans;
    std::optional<int> m_selectedPlan; // position in m_plans, the contract's plan index
    std::optional<Big> m_nativeStakeAmount;
    std::optional<Big> m_nextWeekReward;
    QPointer<flows::ReadWait> m_figuresWait; // the newest pass of the plans and figures
    bool m_figuresRead = false;
    QPointer<flows::ReadWait> m_stakesWait; // the newest load of the own stakes
    bool m_stakesRead = false;              // of the wallet shown
    QString m_nativeAmountText;
    QString m_amountText;
    WatchHandle<std::optional<Balance>> m_coinBalanceSubscription;
    WatchHandle<std::optional<Balance>> m_tokenBalanceSubscription;
    std::optional<QString> m_coinBalance;
    bool m_writing = false; // a write of the screen, from its confirmation to its end
    flows::HeldForm *m_hold;
    std::optional<QString> m_tokenBalance;
    bool m_isAmountValid = false;
    bool m_canStake = false;
    bool m_isCheckingStake = false;
    QTimer m_checkTimer;
    stake_rules::Calculation m_calculation;
    bool m_isStakesLoading = true; // the tab opens reading them
    int m_openStakeIndex = 0;
    QList<StakingModel> m_nativeStakes;
    QHash<qint64, QJsonArray> m_stakeRewards;
    QList<StakeDetailModel> m_programStakes;
    quint64 m_walletGeneration = 0;
    quint64 m_formGeneration = 0;
    quint64 m_stakesLoad = 0;
    quint64 m_detailsLoad = 0; // the newest product figures pass
    quint64 m_stakesRevision = 0;
};

#pragma once
// The node screen's rewards and referral flows, kept beside NodeController
// (which owns one and reaches it through rewards()): the withdrawal from a
// node wallet, the own refer code with its activation, the referral question
// of the buy flow, the refer report with its claims, the reward claim with
// the paged claim history, and the node wallet's activation that the buy and
// renew flows run first. Every change asks NodeController's views to redraw;
// the dialogs are opened over the node screen and redraw with it.
//
// Entries the node screen wires:
//   withdrawDialog()          the selected node wallet's "Withdraw"
//   claimRewardDialog()       the selected node wallet's "Claim"
//   activateReferDialog(w)    the header's "Activate Your Refer Code" (selected node wallet)
//   copyReferCode(), copyInviteLink()   the header's code row
//   new ClaimRewardView(node) the right pane; refreshClaims() on every (re)selection
//   referralDialog(goOn), checkWalletIsActivate(goOn), checkWalletIsActivateRenew(goOn)
//                             the buy and renew flows' first steps
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "app/modules/node/NodeServiceWrites.h"
#include "app/modules/node/rewards/ReferReport.h"
#include "app/modules/node/rewards/RewardRules.h"
#include "core/eth/BoundedRead.h"
#include "store/node/NodeApi.h"

class NodeController;
namespace ui {
class OverlayEntry;
}

class NodeRewards : public QObject
{
    Q_OBJECT
public:
    enum class Flow { Buy, Renew };

    explicit NodeRewards(NodeController *node);

    // The node wallet the flows work on; by default the first listed one,
    // until the screen hands its selection.
    void setSelectedWalletSource(std::function<std::optional<QVariantMap>()> source) { m_selected = std::move(source); }
    std::optional<QVariantMap> selectedNodeWallet() const;
    // Its address, which the service's writes are followed for.
    std::optional<QString> selectedNodeAddress() const;
    // While a withdrawal (a reward claim) of the selected node wallet is
    // followed (NodeServiceWrites.h): what its dialog says under its button,
    // which is off; "" otherwise.
    QString withdrawHeldNote() const;
    QString claimHeldNote() const;

    // ---- withdrawal ----
    const node_rewards::WithdrawForm &withdrawForm() const { return m_withdraw; }
    ui::OverlayEntry *withdrawDialogEntry() const { return m_withdrawDialog; }
    [[nodiscard]] QCoro::Task<void> withdrawDialog();
    void onWithdrawCoinChange(const QString &coin);
    void onWithdrawAddChange(const QString &text);
    void onWithdrawAmtChange(const QString &text);
    void onWithdrawPassChange(const QString &text);
    void onWithdrawCaptchaChange(const QString &text);
    [[nodiscard]] QCoro::Task<void> onPasteWithdrawAdd();
    [[nodiscard]] QCoro::Task<void> onPasteWithdrawPass();
    // The withdraw dialog's refresh icon: a new captcha on every tap.
    void reloadWithdrawCaptcha();
    // "Withdraw": the form's values and the captcha key as shown.
    void submitWithdraw();
    [[nodiscard]] QCoro::Task<void> onWithdrawBal(QString coinType, QString address, QString amount, QString password,
                                                  QString captchaValue, QString key);

    // ---- own refer code, its activation, the referral question ----
    const QString &ownReferCode() const { return m_ownReferCode; }
    const QString &inviteLink() const { return m_inviteLink; }
    bool showActivateReferCode() const { return m_showActivateReferCode; }
    bool referCodeLoading() const { return m_referCodeLoading; }
    // Its reads end by `by` when given (the opening's bound); a code that did
    // not come is noted as not read (NodeController::couldNotRead).
    [[nodiscard]] QCoro::Task<void> getReferCode(std::optional<eth::Deadline> by = std::nullopt);
    void copyReferCode();
    void copyInviteLink();

    const node_rewards::ActivateReferForm &activateReferForm() const { return m_activateRefer; }
    const QVariantMap &activateReferWallet() const { return m_activateReferWallet; }
    ui::OverlayEntry *activateReferDialogEntry() const { return m_activateReferDialog; }
    void activateReferDialog(QVariantMap nodeWallet);
    void onActivateReferCodeChange(const QString &text);
    void onActivateReferAddChange(const QString &text);
    void onActivateReferPassChange(const QString &text);
    [[nodiscard]] QCoro::Task<void> onPasteActivateReferAdd();
    [[nodiscard]] QCoro::Task<void> onPasteActivateReferPass();
    void submitActivateRefer();
    [[nodiscard]] QCoro::Task<void> activateReferCode(QString code, QString address, QString password);

    const node_rewards::ReferralForm &referralForm() const { return m_referral; }
    ui::OverlayEntry *referralDialogEntry() const { return m_referralDialog; }
    // The referral question; "Without Referral" or an accepted code go on
    // with the activation check and then `goOn`.
    void referralDialog(std::function<void()> goOn);
    void onReferralChange(const QString &text);
    [[nodiscard]] QCoro::Task<void> onReferralPaste();
    void withoutReferral();
    [[nodiscard]] QCoro::Task<void> setReferCode(QString code);
    // The buy dialog's closing empties the question's field.
    void clearReferral();

    // Sign-out: the refer code, its link and the refer report are gone.
    void clearReferState();

    // ---- refer report ----
    const QList<QVariantMap> &referNodes() const { return m_referNodes; }
    // The report's rows as drawn, one per node in the same order; worked out
    // off the UI thread when a report arrives.
    const QList<node_rewards::ReferRow> &referRows() const { return m_referRows; }
    // Changes when the rows do.
    quint64 referRevision() const { return m_referRevision; }
    bool referNodesLoading() const { return m_referNodesLoading; }
    // The same for the report: one that did not come is noted, never an empty report.
    [[nodiscard]] QCoro::Task<void> getAllReferList(bool silent, std::optional<eth::Deadline> by = std::nullopt);
    [[nodiscard]] QCoro::Task<void> onClaimRefer(QString nodeId);
    // Works the rows out again once a closed Claim button's 10 days have
    // passed (the 30 s refresh asks).
    void recheckReferClaims();

    // ---- reward claim and claim history ----
    const node_rewards::ClaimForm &claimForm() const { return m_claim; }
    ui::OverlayEntry *claimDialogEntry() const { return m_claimDialog; }
    void claimRewardDialog();
    void onClaimPassChange(const QString &text);
    [[nodiscard]] QCoro::Task<void> onClaimPassPaste();
    void submitClaim();
    [[nodiscard]] QCoro::Task<void> onClaimReward(QString password);

    const node_rewards::ClaimPaging &claimPaging() const { return m_paging; }
    // Starts over from page 1 (a list on screen asks for it at once).
    void refreshClaims();
    // The same node wallet again (the 30 s reload): page 1 is asked for
    // again and only its new rows go on top, so the list keeps its place. A
    // list without rows starts over.
    void recheckClaims();
    // The list asks for its next page: with no rows, or when scrolled to its end.
    void claimPageWanted(bool atEnd);
    // The page that could not be read ("Read again" under the list).
    void claimReadAgain();
    [[nodiscard]] QCoro::Task<void> fetchAllClaim(int pageKey);
    [[nodiscard]] QCoro::Task<void> recheckFirstPage();
    // One page of the claim history as the service answered it.
    struct ClaimPage
    {
        QList<QVariantMap> rows;
        QString failure; // why it was not read: no answer, an HTTP error, data that is no list
    };
    // The answer's list; an empty list for status false (the service's
    // own answer that it has none).
    [[nodiscard]] QCoro::Task<ClaimPage> getAllClaimList(int page, QString walletId);
    QString explorerBase() const;

    // ---- node wallet activation ----
    const node_rewards::ActivationForm &activationForm(Flow flow) const { return m_activation[int(flow)]; }
    ui::OverlayEntry *activationDialogEntry(Flow flow) const { return m_activationDialog[int(flow)]; }
    // The flow's activation check: an inactive wallet gets the "Activate
    // Account" dialog, an active one goes on with `goOn`.
    [[nodiscard]] QCoro::Task<void> checkWalletIsActivate(std::function<void()> goOn);
    [[nodiscard]] QCoro::Task<void> checkWalletIsActivateRenew(std::function<void()> goOn);
    void onPassActivateWalletChange(Flow flow, const QString &text);
    [[nodiscard]] QCoro::Task<void> onPassActivateWalletPaste(Flow flow);
    void submitActivation(Flow flow);
    [[nodiscard]] QCoro::Task<void> onActivateWallet(Flow flow, QString password);

    // ---- tests ----
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    QDateTime now() const { return m_now(); }

private:
    void update();
    // Takes a report worked out from the shown one's `revision` (its rows
    // equal the shown ones when `sameRows`).
    void takeReferReport(node_rewards::ReferReport report, bool sameRows, quint64 revision);
    [[nodiscard]] QCoro::Task<void> reopenReferRows();
    bool isCurrentSignIn(quint64 epoch) const;
    QWidget *context() const;
    QString selectedWalletId() const;
    ui::OverlayEntry *open(QWidget *content, std::function<void()> onClosed);
    // A withdrawal or reward claim of the selected node wallet, asked of the
    // node service (NodeServiceWrites.h): its `dialog` closes once the
    // service answered; an answer of success has the claim history and the
    // node wallets read again and its end shown (`successTitle` once its
    // receipt succeeded). Its end while the screen lives, for a refusal.
    [[nodiscard]] QCoro::Task<std::optional<node_writes::ServiceWriteEnd>>
    runServiceWrite(node_writes::ServiceWrite write, QPointer<ui::OverlayEntry> NodeRewards::*dialog, QString successTitle);
    [[nodiscard]] QCoro::Task<void> checkActivation(Flow flow, std::function<void()> goOn);
    void activateWalletDialog(Flow flow);

    NodeController *m_node;
    NodeApi m_api;
    std::function<std::optional<QVariantMap>()> m_selected;
    std::function<QDateTime()> m_now;

    node_rewards::WithdrawForm m_withdraw;
    QPointer<ui::OverlayEntry> m_withdrawDialog;

    QString m_ownReferCode;
    QString m_inviteLink;
    bool m_showActivateReferCode = true;
    bool m_referCodeLoading = false;
    node_rewards::ActivateReferForm m_activateRefer;
    QVariantMap m_activateReferWallet;
    QPointer<ui::OverlayEntry> m_activateReferDialog;
    node_rewards::ReferralForm m_referral;
    std::function<void()> m_referralGoOn;
    QPointer<ui::OverlayEntry> m_referralDialog;

    QList<QVariantMap> m_referNodes;
    QList<node_rewards::ReferRow> m_referRows;
    quint64 m_referRevision = 0;
    std::optional<QDateTime> m_nextReferOpening;
    // Reports apply in the order asked.
    quint64 m_referAsked = 0;
    quint64 m_referApplied = 0;
    bool m_referRecheck = false;
    bool m_referNodesLoading = false;

    node_rewards::ClaimForm m_claim;
    QPointer<ui::OverlayEntry> m_claimDialog;
    node_rewards::ClaimPaging m_paging;

    node_rewards::ActivationForm m_activation[2];
    QPointer<ui::OverlayEntry> m_activationDialog[2];
    std::function<void()> m_activationGoOn[2];
};

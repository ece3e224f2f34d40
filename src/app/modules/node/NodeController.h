#pragma once
// The controller of "/node": the chain and the node contract's service, the
// sign-in state mirrored from the stored token, the 30 s node-wallet refresh,
// and the sign-in by e-mail code and captcha (NodeSignIn.cpp).
#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/base/CustomController.h"
#include "app/modules/node/NodeEntry.h"
#include "app/modules/node/signin/SignInRules.h"
#include "app/modules/node/wallets/NodeWalletList.h"
#include "core/eth/BoundedRead.h"
#include "core/models/Enums.h"
#include "core/node/NodeService.h"
#include "core/storage/KeyValueStore.h"
#include "core/swap/SwapService.h"
#include "store/node/NodeApi.h"
#include "ui/overlay/OverlayHost.h"

class NodeKeys;
class NodeRewards;
namespace node_writes {
class HeldServiceWrites;
}
class QTimer;
class QWidget;

class NodeController : public CustomController
{
    Q_OBJECT
public:
    NodeController();
    ~NodeController() override;

    // ---- the screen ----
    // The screen sets itself as the context of toasts and dialogs.
    void setContext(QWidget *context) { m_context = context; }
    QWidget *context() const { return m_context; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<Chain> &chain() const { return m_chain; }
    const NodeService *nodeService() const { return m_nodeService.get(); }
    const SwapService *swapService() const { return m_swapService.get(); }
    // "" while signed out.
    const QString &userToken() const { return m_userToken; }
    bool isSignedIn() const { return !m_userToken.isEmpty(); }

    // ---- node wallets (NodeWallets.cpp) ----
    // The entries in the order they first came (node_wallets:: reads them).
    const QList<QVariantMap> &nodeWallets() const { return m_wallets.entries; }
    // The left pane's row of each entry, in the same order; kept as the
    // entries change.
    const QList<node_rows::ListRow> &nodeWalletRows() const { return m_wallets.rows; }
    // Changes when a list answer was merged (or the list emptied); an
    // entry's own values changing signals nodeWalletChanged instead.
    quint64 listRevision() const { return m_listRevision; }
    int activeCount() const { return m_activeCount; }
    int inactiveCount() const { return m_inactiveCount; }
    bool hasUnboughtWallet() const { return m_hasUnboughtWallet; }
    // Nothing until the first balance run has summed the unclaimed rewards,
    // nor after one that could not read them all.
    std::optional<double> totalUnclaimed() const { return m_totalUnclaimed; }
    // The entries' earnings and chain balances are being read (one run at a time).
    bool balancesLoading() const { return m_balanceRunActive; }
    // The entry shown in the middle and right panes; null while none is.
    const QVariantMap *selectedNodeWallet() const;
    // Loads and merges the list, then starts the balance run without waiting.
    [[nodiscard]] QCoro::Task<void> getNodeWallets();
    // Selects the entry with that id and reloads its claim history.
    void selectNodeWallet(const QString &walletId);
    // The time the expiry is checked against, in ms since the epoch.
    qint64 nowMillis() const { return m_nowMicros() / 1000; }

    // ---- creation and sign-out (NodeAccount.cpp) ----
    // The header's "+": the alert while an unbought node wallet exists,
    // else the creation's confirmation.
    void onAddWallet();
    void newWalletDialog();
    void newWalletAlertDialog();
    [[nodiscard]] QCoro::Task<void> createNewWallet();
    // The one-time password dialog; it holds the password only while open.
    void passwordDialog(QString password);
    ui::OverlayEntry *passwordDialogEntry() const { return m_passwordDialog; }
    const QString &shownPassword() const { return m_shownPassword; }
    bool passwordAgreed() const { return m_passwordAgreed; }
    bool passwordCopied() const { return m_passwordCopied; }
    void togglePasswordAgreed();
    void copyPassword();
    // The dialog's "Close": closes only once the note is ticked and the password copied.
    void closePasswordDialog();
    // The header's power button: the sign-out confirmation.
    void deleteAccountDialog();
    // Resets the signed-in state at once, then removes the five keys of the
    // node service, each awaited.
    [[nodiscard]] QCoro::Task<void> signOut();
    // The node service refused the sign-in a request carried (HTTP 401 or
    // 403): it has ended, as signing out ends it, unless another sign-in
    // took its place meanwhile.
    void onSignInRefused(const QString &token);
    // What the node requests of this screen do when the service refuses their sign-in.
    std::function<void(const QString &)> signInRefusal();
    // Signed out because the service refused the sign-in, until the next one.
    bool signInEnded() const { return m_signInEnded; }

    // ---- node information (NodeInfo.cpp) ----
    // The selected node wallet's live node data, in a dialog.
    [[nodiscard]] QCoro::Task<void> getNodeInfo();
    ui::OverlayEntry *nodeInfoDialog(const QJsonObject &data);

    // ---- operations the screen draws before they are built (NodeEntries.cpp) ----
    // An entry runs its action; without one it is drawn disabled with a tooltip.
    bool offers(NodeEntry entry) const { return m_entryActions.contains(entry); }
    void runEntry(NodeEntry entry);
    void setEntryAction(NodeEntry entry, std::function<void()> action);

    // ---- withdrawal, referral, reward claims and activation (rewards/NodeRewards.h) ----
    NodeRewards *rewards() const { return m_rewards; }
    // ---- buying and renewing a node key (keys/NodeKeys.h) ----
    NodeKeys *keys() const { return m_keys; }
    // The service's writes followed for the run that hold a form (NodeServiceWrites.h).
    const node_writes::HeldServiceWrites *heldWrites() const { return m_heldWrites; }
    // The refer state as the header shows it; the rewards part owns it.
    const QList<QVariantMap> &referNodes() const;
    const QString &ownReferCode() const;
    const QString &inviteLink() const;
    bool referCodeLoading() const;
    bool showActivateReferCode() const;
    // Sign-out starts a new epoch: signed-in answers asked for before it are dropped.
    quint64 signInEpoch() const { return m_signInEpoch; }

    // ---- the opening (NodeOpening.cpp) ----
    // The local start (the stored token, the chain row), then the opening's
    // reads under one bound (eth::TxSender::waitBound(), about a minute):
    // the network and, signed in, the node wallets, the refer report and
    // the own refer code. The screen opens once they ended, whether or not
    // they came.
    [[nodiscard]] QCoro::Task<void> getInitData();
    // What the screen reads from outside as it opens (and after a sign-in).
    enum class OpeningRead { Network, Wallets, ReferReport, ReferCode };
    // What is being read now ("Reading the network."); "" while nothing is.
    const QString &openingNote() const { return m_openingNote; }
    // What could not be read and why, a sentence or two each ("The network
    // could not be read. No answer from the node within 60 s."); "" when
    // everything came.
    QString openingProblem() const;
    bool couldNotRead(OpeningRead read) const { return m_unread.contains(read); }
    // The "Read again" beside the problem: reads again what did not come.
    void readAgain();
    // The node wallets' list of this sign-in has come at least once.
    bool walletsRead() const { return m_walletsRead; }
    // (Re)starts the node-wallet refresh.
    void onRefreshWallet();

    // ---- captcha ----
    const std::optional<QString> &captchaKey() const { return m_captchaKey; }
    bool captchaLoaded() const { return m_captchaLoaded; }
    const std::optional<QByteArray> &captchaImage() const { return m_captchaImage; }
    const QString &captchaError() const { return m_captchaError; }
    [[nodiscard]] QCoro::Task<void> getCaptcha();
    void refreshCaptcha();

    // ---- sign-in ----
    const node_signin::SendOtpForm &sendOtpForm() const { return m_sendOtp; }
    const node_signin::VerifyOtpForm &verifyOtpForm() const { return m_verifyOtp; }
    const QString &verifyEmail() const { return m_verifyEmail; }
    ui::OverlayEntry *sendOtpDialog() const { return m_sendOtpDialog; }
    ui::OverlayEntry *verifyOtpDialog() const { return m_verifyOtpDialog; }

    void onRegistration(QString email);
    void onMailChange(const QString &text);
    void onSendOtpCaptchaChange(const QString &text);
    // Submit of the Send OTP dialog: closes it, then sends its values.
    void submitSendOtp();
    [[nodiscard]] QCoro::Task<void> sendOtp(QString email, QString key, QString captchaValue);

    void onVerify(QString email);
    void onOtpChange(const QString &text);
    void onOtpComplete(const QString &text);
    void onVerifyOtpCaptchaChange(const QString &text);
    void submitVerifyOtp();
    // The Verify dialog's close button: closes it and reopens Send OTP later.
    void closeVerifyOtp();
    [[nodiscard]] QCoro::Task<void> onVerifyOTP(QString email, QString otp, QString key, QString captchaValue);

signals:
    // Another node wallet was selected (or the list restarted): its claim
    // history loads again from the first page.
    void claimHistoryReload(const QString &walletId);
    // The balance run selected the same node wallet again: its claim history
    // looks for new rows and keeps its place.
    void claimHistoryRecheck(const QString &walletId);
    // The values of the entry at `index` came in (its row changed).
    void nodeWalletChanged(int index);

public:
    // ---- tests ----
    void setClock(std::function<qint64()> nowMicros) { m_nowMicros = std::move(nowMicros); }
    void setReopenDelay(std::chrono::milliseconds delay) { m_reopenDelay = delay; }
    void setRefreshInterval(std::chrono::milliseconds interval) { m_refreshInterval = interval; }

protected:
    void onReady() override;
    void onClose() override;

private:
    friend class NodeRewards;
    friend class NodeKeys;
    void onUserToken(const QJsonValue &stored);
    void startSignedInLoads();
    // Reads `reads` under one bound, each saying so while it runs.
    [[nodiscard]] QCoro::Task<void> readOpening(QList<OpeningRead> reads);
    [[nodiscard]] QCoro::Task<void> readNetwork(eth::Deadline by);
    // `read` came ("") or not (why): what the screen shows of it.
    void noteRead(OpeningRead read, const QString &why);
    // The list read and merged; false when it did not come (noted).
    [[nodiscard]] QCoro::Task<bool> loadNodeWallets(std::optional<eth::Deadline> by);
    [[nodiscard]] QCoro::Task<void> applyUserToken(quint64 generation);
    [[nodiscard]] QCoro::Task<void> refreshTick();

    // The balance run over all entries for the sign-in `epoch`; it stops
    // once a sign-out started another.
    [[nodiscard]] QCoro::Task<void> updateBalAndAdd(quint64 epoch);
    bool isCurrentList(quint64 epoch) const;
    // The balance run wrote the entry at `index`: its row, and a merge running meanwhile keeps it.
    void entryWritten(int index);
    // Replaces the list by a merged one (revision, counts).
    void takeMerged(node_wallets::Merged merged);
    void clearWallets();
    void startBalanceRun();
    [[nodiscard]] QCoro::Task<void> balanceRuns();
    // None when it could not be read: the entry keeps what it had (a value
    // read before, or none), never a 0.
    [[nodiscard]] QCoro::Task<std::optional<QString>> updateWalletBalance(Coins coin, QString address);
    [[nodiscard]] QCoro::Task<std::optional<double>> getBalance(QString walletId);
    [[nodiscard]] QCoro::Task<QString> getAddress(QString ip);

    void registerEntryActions();
    void onPasswordDialogClosed();
    [[nodiscard]] QCoro::Task<void> signOutAndClose(QPointer<ui::OverlayEntry> dialog);
    ui::OverlayEntry *openDialog(QWidget *content);
    void openSendOtpDialog();
    void openVerifyOtpDialog();
    void resetCaptcha();
    void onSendOtpClosed();
    void onVerifyOtpClosed();

    QPointer<QWidget> m_context;
    std::optional<Chain> m_chain;
    std::unique_ptr<NodeService> m_nodeService;
    std::unique_ptr<SwapService> m_swapService;
    NodeApi m_api;
    bool m_isLoading = true;
    QString m_userToken;
    bool m_signInEnded = false;
    quint64 m_tokenGeneration = 0;
    QTimer *m_walletRefreshTimer = nullptr;
    std::chrono::milliseconds m_refreshInterval{30000};
    KeyValueStore::Subscription m_tokenListener;
    KeyValueStore::Subscription m_refreshTokenListener;

    QString m_openingNote;
    int m_openingRuns = 0;
    QMap<OpeningRead, QString> m_unread; // why each read that did not come
    bool m_walletsRead = false;

    node_wallets::WalletList m_wallets;
    quint64 m_listRevision = 0;
    int m_mergesRunning = 0;
    QList<int> m_writesDuringMerge; // entries the balance run wrote while a merge ran
    NodeRewards *m_rewards;
    NodeKeys *m_keys;
    node_writes::HeldServiceWrites *m_heldWrites;
    int m_activeCount = 0;
    int m_inactiveCount = 0;
    bool m_hasUnboughtWallet = false;
    std::optional<double> m_totalUnclaimed;
    std::optional<QString> m_selectedId;
    // Sign-out starts a new epoch: answers asked for before it are dropped.
    quint64 m_signInEpoch = 0;
    // List answers apply in the order asked.
    quint64 m_listAsked = 0;
    quint64 m_listApplied = 0;
    bool m_balanceRunActive = false;
    bool m_balanceRunPending = false;
    QHash<QString, QString> m_locations; // IP -> location, looked up once per IP

    bool m_passwordAgreed = false;
    bool m_passwordCopied = false;
    QString m_shownPassword;
    QPointer<ui::OverlayEntry> m_passwordDialog;
    QHash<NodeEntry, std::function<void()>> m_entryActions;

    std::optional<QString> m_captchaKey;
    bool m_captchaLoaded = false;
    std::optional<QByteArray> m_captchaImage;
    QString m_captchaError;
    quint64 m_captchaGeneration = 0; // a captcha answer counts only for the newest request

    node_signin::SendOtpForm m_sendOtp;
    node_signin::VerifyOtpForm m_verifyOtp;
    QString m_verifyEmail;
    QPointer<ui::OverlayEntry> m_sendOtpDialog;
    QPointer<ui::OverlayEntry> m_verifyOtpDialog;
    std::function<qint64()> m_nowMicros;
    std::chrono::milliseconds m_reopenDelay{1000};
};

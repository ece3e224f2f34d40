#pragma once
// The controller of "/node": the chain and the node contract's service, the
// sign-in state mirrored from the stored token, the 30 s node-wallet refresh,
// and the sign-in by e-mail code and captcha (NodeSignIn.cpp).
#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/base/CustomController.h"
#include "app/modules/node/signin/SignInRules.h"
#include "core/node/NodeService.h"
#include "core/storage/KeyValueStore.h"
#include "core/swap/SwapService.h"
#include "store/node/NodeApi.h"
#include "ui/overlay/OverlayHost.h"

class NodeRewards;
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

    // What the signed-in loads brought (the panes that show them come later).
    const QList<QVariantMap> &nodeWallets() const { return m_nodeWallets; }
    const QList<QVariantMap> &referNodes() const;
    const QString &ownReferCode() const;
    const QString &inviteLink() const;
    // Withdrawal, referral, reward claims and activation (rewards/NodeRewards.h).
    NodeRewards *rewards() const { return m_rewards; }

    [[nodiscard]] QCoro::Task<void> getInitData();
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

    // ---- tests ----
    void setClock(std::function<qint64()> nowMicros) { m_nowMicros = std::move(nowMicros); }
    void setReopenDelay(std::chrono::milliseconds delay) { m_reopenDelay = delay; }
    void setRefreshInterval(std::chrono::milliseconds interval) { m_refreshInterval = interval; }

protected:
    void onReady() override;
    void onClose() override;

private:
    friend class NodeRewards;
    void onUserToken(const QJsonValue &stored);
    void startSignedInLoads();
    [[nodiscard]] QCoro::Task<void> applyUserToken(QJsonValue stored, quint64 generation);
    [[nodiscard]] QCoro::Task<void> refreshTick();

    // Signed-in loads (NodeLoads.cpp).
    [[nodiscard]] QCoro::Task<void> getNodeWallets();
    [[nodiscard]] QCoro::Task<void> getAllReferList(bool silent);
    [[nodiscard]] QCoro::Task<void> getReferCode();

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
    quint64 m_tokenGeneration = 0;
    QTimer *m_walletRefreshTimer = nullptr;
    std::chrono::milliseconds m_refreshInterval{30000};
    KeyValueStore::Subscription m_tokenListener;
    KeyValueStore::Subscription m_refreshTokenListener;

    QList<QVariantMap> m_nodeWallets;
    NodeRewards *m_rewards;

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

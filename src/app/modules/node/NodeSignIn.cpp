// Sign-in by e-mail code and captcha: the captcha, the Send OTP and Verify OTP
// dialogs and their two requests.
#include <QJsonObject>
#include <QTimer>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/ServiceWait.h"
#include "app/modules/node/signin/SendOtpDialog.h"
#include "app/modules/node/signin/VerifyOtpDialog.h"
#include "core/common/Async.h"
#include "core/common/Log.h"
#include "core/storage/SignInTokens.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"

// ---- captcha ----

QCoro::Task<void> NodeController::getCaptcha()
{
    // The guard tells, after the co_await, whether this controller still lives; its members may be
    // touched only once that has been tested.
    auto alive = guard();
    const QString key = node_signin::captchaKeyFor(m_captchaKey, m_nowMicros());
    m_captchaKey = key;
    // Each request takes the next number, and resetCaptcha() takes one too. If the dialog closes
    // while request 4 is out, the counter goes to 5 and the late answer, still holding 4, changes
    // nothing.
    const quint64 generation = ++m_captchaGeneration;
    const QStringList args{key};
    const Result result = co_await m_api.send(node_api::Request::GetCaptcha, args);
    // Dropped when the dialog closed or a newer request went out meanwhile.
    if (!alive || generation != m_captchaGeneration)
        co_return;
    // Set on failure as well as on success: refreshCaptcha() does nothing while this is false, so
    // a captcha that failed could otherwise not be asked for again.
    m_captchaLoaded = true;
    if (result.status) {
        m_captchaImage = node_signin::captchaImage(result.data);
        m_captchaError.clear();
        // A success answer can still hold data that gives no image; it then ends as an error, like
        // a refused request.
        if (!m_captchaImage) {
            m_captchaError = QStringLiteral("Server Error");
            Log::write(kNodeLogTag + QStringLiteral("the captcha image does not decode"));
        }
    } else {
        m_captchaImage.reset();
        m_captchaError = result.message;
    }
    update();
}

// Asks for another captcha only once the last request was answered, so repeated calls send one
// request at a time. m_captchaKey is kept, and getCaptcha() hands it to captchaKeyFor().
void NodeController::refreshCaptcha()
{
    if (!m_captchaLoaded)
        return;
    m_captchaLoaded = false;
    m_captchaImage.reset();
    m_captchaError.clear();
    update();
    async::startDetached(getCaptcha(), kNodeLogTag + QStringLiteral("captcha"));
}

// Leaves nothing for the next dialog to show, as Send OTP and Verify OTP share these fields. The
// counter goes up and not back to zero, so that a request still on its way can never match a later
// one.
void NodeController::resetCaptcha()
{
    m_captchaKey.reset();
    m_captchaLoaded = false;
    m_captchaImage.reset();
    m_captchaError.clear();
    ++m_captchaGeneration;
}

// ---- dialogs ----

ui::OverlayEntry *NodeController::openDialog(QWidget *content)
{
    // Without a context widget the primary host is used. With no host at all nothing would take
    // the content, so it is deleted here, and the null result leaves the caller's pointer saying
    // that no dialog is open.
    ui::OverlayHost *host = m_context ? ui::OverlayHost::of(m_context) : ui::OverlayHost::primary();
    if (!host) {
        delete content;
        return nullptr;
    }
    ui::OverlayEntry *entry = host->push(content, ui::OverlayOptions::dialog(false, false, true));
    // The dialogs act through this controller: they go when it goes. By then
    // only its QObject part is left, so their close must not call back into it.
    connect(this, &QObject::destroyed, entry, [entry](QObject *gone) {
        QObject::disconnect(entry, nullptr, gone, nullptr);
        entry->close();
    });
    return entry;
}

void NodeController::openSendOtpDialog()
{
    // The pointer doubles as the mark of an open dialog: a second call keeps the one there is, and
    // sendOtp() and onVerifyOTP() read it to see whether the user has started again.
    if (m_sendOtpDialog)
        return;
    m_sendOtpDialog = openDialog(new node_signin::SendOtpDialog(this));
    if (m_sendOtpDialog)
        connect(m_sendOtpDialog, &ui::OverlayEntry::closed, this, &NodeController::onSendOtpClosed);
    update();
}

void NodeController::openVerifyOtpDialog()
{
    if (m_verifyOtpDialog)
        return;
    m_verifyOtpDialog = openDialog(new node_signin::VerifyOtpDialog(this));
    if (m_verifyOtpDialog)
        connect(m_verifyOtpDialog, &ui::OverlayEntry::closed, this, &NodeController::onVerifyOtpClosed);
    update();
}

// A submit closes the dialog too, so the address, the key and the typed captcha are gone after it.
// Clearing the pointer is what lets the dialog open again.
void NodeController::onSendOtpClosed()
{
    m_sendOtpDialog = nullptr;
    resetCaptcha();
    m_sendOtp = {};
    update();
}

void NodeController::onVerifyOtpClosed()
{
    // m_verifyEmail is not cleared with the rest; onVerify() overwrites it before each opening.
    m_verifyOtpDialog = nullptr;
    resetCaptcha();
    m_verifyOtp = {};
    update();
}

// ---- Send OTP ----

void NodeController::onRegistration(QString email)
{
    m_sendOtp.email = email;
    // A QCoro task runs at once up to its first suspension, so the key and the request number are
    // set before the dialog is built.
    async::startDetached(getCaptcha(), kNodeLogTag + QStringLiteral("captcha"));
    openSendOtpDialog();
}

void NodeController::onMailChange(const QString &text)
{
    m_sendOtp.onMailChange(text);
    update();
}

void NodeController::onSendOtpCaptchaChange(const QString &text)
{
    m_sendOtp.onCaptchaChange(text);
    update();
}

// Closes the form first and sends in the background; a sending that fails brings the form back
// through onRegistration().
void NodeController::submitSendOtp()
{
    if (!m_sendOtp.valid)
        return;
    // Taken before the closing clears them.
    const QString email = m_sendOtp.email.trimmed();
    const QString key = m_captchaKey.value_or(QString());
    const QString captcha = m_sendOtp.captcha.trimmed();
    if (m_sendOtpDialog)
        m_sendOtpDialog->close();
    async::startDetached(sendOtp(email, key, captcha), kNodeLogTag + QStringLiteral("send code"));
}

QCoro::Task<void> NodeController::sendOtp(QString email, QString key, QString captchaValue)
{
    auto alive = guard();
    const QString body = node_api::body(
        {{QStringLiteral("email"), email}, {QStringLiteral("key"), key}, {QStringLiteral("captchaValue"), captchaValue}});
    node_wait::Ask ask{node_api::Request::SendOtp, body,
                       node_wait::writeLabel(QStringLiteral("Sending the sign-in code to your e-mail."),
                                             QStringLiteral("The sign-in code could not be sent."))};
    const node_wait::Written sent = co_await node_wait::write(this, m_context, m_api, std::move(ask));
    if (!alive)
        co_return;
    // Success leads on to the Verify OTP dialog. A refusal is told by its message, while a wait
    // that ended with no answer has none to show; both then go on to the form below.
    if (sent.answer && sent.answer->status) {
        // A code sent after the wait was left while the user started again is told, not opened over the new form.
        if (sent.left && (m_sendOtpDialog || m_verifyOtpDialog))
            BrevaneToast::show(m_context, QStringLiteral("The sign-in code was sent to %1.").arg(email));
        else
            onVerify(email);
        co_return;
    }
    if (sent.answer)
        BrevaneToast::showError(m_context, sent.answer->message);
    // The form again with its e-mail, unless the user left the wait.
    if (sent.left || m_sendOtpDialog || m_verifyOtpDialog)
        co_return;
    onRegistration(email);
    // Closing the form cleared its marks, and onRegistration() fills in only the address. That
    // address belonged to a valid form when it was submitted, so its mark is set by hand; the
    // captcha has to be typed anew.
    m_sendOtp.emailValid = true;
    m_sendOtp.check();
    update();
}

// ---- Verify OTP ----

void NodeController::onVerify(QString email)
{
    // Held outside m_sendOtp, which is emptied when its dialog closes; submitVerifyOtp() and
    // closeVerifyOtp() take the address from here.
    m_verifyEmail = email;
    async::startDetached(getCaptcha(), kNodeLogTag + QStringLiteral("captcha"));
    openVerifyOtpDialog();
}

void NodeController::onOtpChange(const QString &text)
{
    m_verifyOtp.onOtpChange(text);
    update();
}

void NodeController::onOtpComplete(const QString &text)
{
    m_verifyOtp.onOtpComplete(text);
    update();
}

void NodeController::onVerifyOtpCaptchaChange(const QString &text)
{
    m_verifyOtp.onCaptchaChange(text);
    update();
}

void NodeController::submitVerifyOtp()
{
    if (!m_verifyOtp.valid)
        return;
    // The key and the typed fields are copied before close(), because onVerifyOtpClosed() empties
    // them.
    const QString email = m_verifyEmail;
    const QString otp = m_verifyOtp.otp;
    const QString key = m_captchaKey.value_or(QString());
    const QString captcha = m_verifyOtp.captcha; // as typed
    if (m_verifyOtpDialog)
        m_verifyOtpDialog->close();
    async::startDetached(onVerifyOTP(email, otp, key, captcha), kNodeLogTag + QStringLiteral("verify code"));
}

// Goes one step back: closes the code form and, after m_reopenDelay, opens Send OTP with the same
// address filled in. The new captcha request has to follow onVerifyOtpClosed(), whose reset would
// otherwise drop its answer.
void NodeController::closeVerifyOtp()
{
    const QString email = m_verifyEmail;
    if (m_verifyOtpDialog)
        m_verifyOtpDialog->close();
    // Parented to this controller and checked: nothing opens once the screen closed.
    QTimer::singleShot(m_reopenDelay, this, [this, email] {
        if (isClosed())
            return;
        onRegistration(email);
        m_sendOtp.emailValid = true;
        m_sendOtp.check();
        update();
    });
}

// Sends the code and, on success, stores both tokens. A failure before the storing puts up an
// emptied Verify OTP form with a new captcha, if offerAgain allows it.
QCoro::Task<void> NodeController::onVerifyOTP(QString email, QString otp, QString key, QString captchaValue)
{
    auto alive = guard();
    const QString body = node_api::body({{QStringLiteral("email"), email},
                                         {QStringLiteral("otp"), otp},
                                         {QStringLiteral("key"), key},
                                         {QStringLiteral("captchaValue"), captchaValue}});
    node_wait::Ask ask{node_api::Request::VerifyOtp, body,
                       node_wait::writeLabel(QStringLiteral("Signing in to the node service."),
                                             QStringLiteral("The sign-in could not be completed."))};
    const node_wait::Written verified = co_await node_wait::write(this, m_context, m_api, std::move(ask));
    if (!alive)
        co_return;
    // Verify again, unless the user left the wait (or started again meanwhile).
    const bool offerAgain = !verified.left && !m_sendOtpDialog && !m_verifyOtpDialog;
    if (!verified.answer) {
        if (offerAgain)
            onVerify(email);
        co_return;
    }
    const Result &result = *verified.answer;
    if (!result.status) {
        if (offerAgain)
            onVerify(email);
        BrevaneToast::showError(m_context, result.message);
        co_return;
    }
    const QJsonObject data = result.data.toObject();
    // toObject() gives an empty object for any other JSON type, so a malformed answer ends in the
    // check below too. The token must be a non-empty string; the refresh token need only be a
    // string.
    const QJsonValue token = data.value(QLatin1String("token"));
    const QJsonValue refreshToken = data.value(QLatin1String("refreshToken"));
    if (!token.isString() || token.toString().isEmpty() || !refreshToken.isString()) {
        Log::write(kNodeLogTag + QStringLiteral("the sign-in answer holds no tokens"));
        if (offerAgain)
            onVerify(email);
        BrevaneToast::showError(m_context, QStringLiteral("Server error"));
        co_return;
    }
    // Writing the token is what signs the screen in (its listener), after a
    // left wait too: the code is spent, and the sign-in it bought is kept.
    const QString error = co_await sign_in_tokens::store(token.toString(), refreshToken.toString());
    // Another co_await has passed, so the guard is tested again before m_context is used.
    if (!error.isEmpty() && alive) {
        Log::write(kNodeLogTag + QStringLiteral("the sign-in tokens were not stored: ") + error);
        BrevaneToast::showError(m_context, error);
    }
}

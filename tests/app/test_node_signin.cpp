// Sign-in to the node service through the real dialogs on the local network
// profile, and the sign-in flow's failures, late answers and timers.
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "NodeFixture.h"
#include "ToastLog.h"
#include "app/modules/node/signin/OtpEntry.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/KeyValueStore.h"
#include "core/storage/SignInTokens.h"
#include "core/storage/Storage.h"
#include "support/HttpFake.h"
#include "support/LogCapture.h"
#include "ui/dialogs/Flickr.h"
#include "ui/toast/BrevaneToast.h"

using app_test::flush;
using app_test::spinUntil;
using testing_support::HttpFake;

namespace {

const QString kMail = QStringLiteral("node.user@example.com");

class NodeSignInTest : public app_test::NodeTest
{
protected:
    template <typename Dialog>
    Dialog *dialogOnTop() const
    {
        return topContent<Dialog>();
    }

    void typeInto(QWidget *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
    }

    QString toast() const { return BrevaneToast::current() ? BrevaneToast::current()->message() : QString(); }
};

} // namespace

// From "Connect Node" to the signed-in screen, typed as a user types: the
// address with blanks around it, the captcha answers read off the images and
// the code from the mail.
TEST_F(NodeSignInTest, RealDialogsSignInAndStoreOnlyProtectedTokens)
{
    testing_support::LogCapture log;
    // The profile is shared: count what this test asks for.
    const auto asked = [this](const char *path) { return net.node().requests(QString::fromLatin1(path)).size(); };
    const qsizetype walletsBefore = asked("wallet/getWallets");
    const qsizetype referNodesBefore = asked("refer/referNodes");
    const qsizetype referBefore = asked("refer/getRefer");
    NodeView *view = openNode();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->state(), QStringLiteral("signedOut"));
    EXPECT_EQ(asked("wallet/getWallets"), walletsBefore);

    click(view->connectButton());
    auto *send = dialogOnTop<node_signin::SendOtpDialog>();
    ASSERT_NE(send, nullptr);
    EXPECT_FALSE(send->submit()->isEnabled());
    ASSERT_TRUE(captchaShown());
    EXPECT_EQ(send->captchaBox()->state(), QStringLiteral("image"));
    typeInto(send->emailField(), QStringLiteral("  ") + kMail + QStringLiteral(" "));
    const QString sendAnswer = captchaAnswer();
    typeInto(send->captchaField(), sendAnswer + QStringLiteral(" "));
    ASSERT_TRUE(send->submit()->isEnabled());
    click(send->submit());

    node_signin::VerifyOtpDialog *verify = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (verify = dialogOnTop<node_signin::VerifyOtpDialog>()) != nullptr; }));
    const QJsonObject sent = QJsonDocument::fromJson(net.node().requests("user/sendOTP").last().body).object();
    EXPECT_EQ(sent.value("email").toString(), kMail);
    EXPECT_EQ(sent.value("captchaValue").toString(), sendAnswer);
    EXPECT_EQ(net.node().requests("user/sendOTP").last().body.indexOf("\"email\""), 1);

    ASSERT_TRUE(captchaShown());
    const QString otp = net.node().otpFor(kMail);
    ASSERT_EQ(otp.size(), 6);
    typeInto(verify->otpEntry(), otp.left(5));
    EXPECT_EQ(verify->error()->text(), QStringLiteral("Please enter valid OTP"));
    typeInto(verify->otpEntry(), otp.right(1));
    EXPECT_FALSE(verify->submit()->isEnabled());
    const QString verifyAnswer = captchaAnswer();
    typeInto(verify->captchaField(), verifyAnswer);
    ASSERT_TRUE(verify->submit()->isEnabled());
    click(verify->submit());

    ASSERT_TRUE(spinUntil([&] { return view->state() == QStringLiteral("signedIn"); }));
    EXPECT_EQ(controller()->userToken(), net.node().token());
    ASSERT_TRUE(
        spinUntil([&] { return !controller()->nodeWallets().isEmpty() && !controller()->ownReferCode().isEmpty(); }));
    // The referral list is asked for after the wallets' locations: waited
    // for, then a while more, in which no second load may follow.
    ASSERT_TRUE(spinUntil([&] { return asked("refer/referNodes") > referNodesBefore; }));
    testing_support::spinFor(300);
    EXPECT_EQ(asked("wallet/getWallets"), walletsBefore + 1);
    EXPECT_EQ(asked("refer/referNodes"), referNodesBefore + 1);
    EXPECT_EQ(asked("refer/getRefer"), referBefore + 1);
    EXPECT_EQ(net.node().requests("wallet/getWallets").last().header("Authorization"),
              ("Bearer " + net.node().token()).toUtf8());

    // On disk only the protected forms; each opens to its token.
    ASSERT_EQ(run(storage().flush()), QString());
    QFile file(storage().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    EXPECT_FALSE(onDisk.contains(net.node().token().toUtf8()));
    EXPECT_FALSE(onDisk.contains(net.node().refreshToken().toUtf8()));
    const QJsonObject stored = QJsonDocument::fromJson(onDisk).object();
    EXPECT_TRUE(stored.value(sign_in_tokens::kUserToken).toString().startsWith(sign_in_tokens::kProtectedMarker));
    EXPECT_EQ(run(sign_in_tokens::reveal(stored.value(sign_in_tokens::kRefreshToken))), net.node().refreshToken());

    // Nothing secret reached the log.
    for (const QString &secret : {net.node().token(), net.node().refreshToken(), otp, sendAnswer, verifyAnswer})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

TEST_F(NodeSignInTest, StoredTokenOpensTheScreenSignedInLegacyPlainIncluded)
{
    // The tokens the service issued, as an earlier version stored them: plain.
    net.node().signIn();
    const QString token = net.node().token();
    storage().write(sign_in_tokens::kUserToken, token);
    storage().write(sign_in_tokens::kRefreshToken, net.node().refreshToken());
    ASSERT_EQ(run(storage().flush()), QString());
    const qsizetype listsBefore = net.node().requests("wallet/getWallets").size();
    NodeView *view = openNode();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->state(), QStringLiteral("signedIn"));
    EXPECT_EQ(controller()->userToken(), token);
    ASSERT_FALSE(net.node().requests("wallet/getWallets").isEmpty());
    EXPECT_EQ(net.node().requests("wallet/getWallets").last().header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_FALSE(controller()->nodeWallets().isEmpty());

    // One start seals both, in the store and in its backup copy; storing the
    // same token again loads nothing twice.
    ASSERT_TRUE(spinUntil([] {
        return storage().read(sign_in_tokens::kRefreshToken).toString().startsWith(sign_in_tokens::kProtectedMarker);
    }));
    ASSERT_EQ(run(storage().flush()), QString());
    for (const QString &path : {storage().filePath(), storage().backupFilePath()}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray onDisk = file.readAll();
        EXPECT_FALSE(onDisk.contains(token.toUtf8())) << path.toStdString();
        EXPECT_FALSE(onDisk.contains(net.node().refreshToken().toUtf8())) << path.toStdString();
        EXPECT_TRUE(QJsonDocument::fromJson(onDisk)
                        .object()
                        .value(sign_in_tokens::kUserToken)
                        .toString()
                        .startsWith(sign_in_tokens::kProtectedMarker))
            << path.toStdString();
    }
    EXPECT_EQ(run(sign_in_tokens::userToken()), token);
    EXPECT_EQ(run(sign_in_tokens::reveal(storage().read(sign_in_tokens::kRefreshToken))), net.node().refreshToken());
    testing_support::spinFor(300); // the listener's run for the sealed value has ended
    EXPECT_EQ(net.node().requests("wallet/getWallets").size(), listsBefore + 1);

    // Signing out (the key removed) switches the screen back.
    storage().remove(sign_in_tokens::kUserToken);
    ASSERT_TRUE(spinUntil([&] { return view->state() == QStringLiteral("signedOut"); }));
}

// The service forgot the stored sign-in (the local network restarted): the
// first request refused with it ends the sign-in as signing out does. The
// screen shows the sign-in with one line about it; nothing waits, nothing
// keeps asking, no error toast. A new sign-in takes the line away.
TEST_F(NodeSignInTest, ASignInTheServiceNoLongerTakesEndsAsSigningOutDoes)
{
    const auto asked = [this](const char *path) { return net.node().requests(QString::fromLatin1(path)).size(); };
    for (const bool onScreen : {false, true}) {
        SCOPED_TRACE(onScreen ? "refused while the screen is open" : "refused as the screen opens");
        signInStored();
        if (onScreen) {
            NodeView *view = openNode();
            ASSERT_NE(view, nullptr);
            ASSERT_TRUE(spinUntil([&] { return !controller()->nodeWallets().isEmpty(); }));
            EXPECT_FALSE(view->signInEndedLine()->isVisible());
        }
        net.node().forgetSignIns();
        app_test::ToastLog toasts;
        NodeView *view = onScreen ? qobject_cast<NodeView *>(nav().currentPage()) : openNode();
        ASSERT_NE(view, nullptr);
        if (onScreen) {
            controller()->setRefreshInterval(std::chrono::milliseconds(50));
            controller()->onRefreshWallet();
        }
        ASSERT_TRUE(spinUntil([&] { return view->state() == QStringLiteral("signedOut"); }));
        EXPECT_TRUE(controller()->signInEnded());
        EXPECT_TRUE(view->signInEndedLine()->isVisible());
        EXPECT_EQ(view->signInEndedLine()->text(), QStringLiteral("Your sign-in has ended. Please sign in again."));
        EXPECT_TRUE(view->connectButton()->isVisible());
        EXPECT_FALSE(view->powerButton()->isVisible());
        // Signed out as signing out leaves it: the service's keys are gone.
        const QStringList keys{sign_in_tokens::kUserToken, sign_in_tokens::kRefreshToken, QStringLiteral("OWN_REFER_CODE"),
                               QStringLiteral("INVITE_LINK"), QStringLiteral("REFER_ACTIVATED")};
        EXPECT_TRUE(spinUntil([&keys] {
            return std::none_of(keys.begin(), keys.end(), [](const QString &key) { return storage().contains(key); });
        }));
        EXPECT_TRUE(controller()->nodeWallets().isEmpty());
        // Nothing loads or keeps asking (the refresh ticks too), no error is shown.
        const qsizetype lists = asked("wallet/getWallets");
        testing_support::spinFor(300);
        EXPECT_EQ(asked("wallet/getWallets"), lists);
        EXPECT_FALSE(controller()->isLoading());
        EXPECT_FALSE(controller()->referCodeLoading());
        for (ui::Flickr *spinner : view->findChildren<ui::Flickr *>())
            EXPECT_FALSE(spinner->isVisible()) << "no loading animation turns";
        EXPECT_FALSE(view->referPlaceholder()->isVisible());
        EXPECT_EQ(toasts.joined(), QString());
        if (onScreen)
            app_test::saveRender(*window, QStringLiteral("node_sign_in_ended"));

        // Signed in again: the line goes.
        signInStored();
        ASSERT_TRUE(spinUntil([&] { return view->state() == QStringLiteral("signedIn"); }));
        EXPECT_FALSE(controller()->signInEnded());
        EXPECT_FALSE(view->signInEndedLine()->isVisible());
        nav().clearAndPush(QStringLiteral("/setting"));
        flush();
    }
}

// Only the sign-in in use ends: a refusal of a token another sign-in has
// replaced meanwhile changes nothing.
TEST_F(NodeSignInTest, ARefusalOfAnEarlierSignInLeavesTheNewOne)
{
    signInStored();
    const QString earlier = net.node().token();
    signInStored();
    NodeView *view = openNode();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->state(), QStringLiteral("signedIn"));
    controller()->onSignInRefused(earlier);
    controller()->onSignInRefused(QString());
    flush();
    EXPECT_EQ(view->state(), QStringLiteral("signedIn"));
    EXPECT_FALSE(controller()->signInEnded());
    EXPECT_TRUE(storage().contains(sign_in_tokens::kUserToken));
}

TEST_F(NodeSignInTest, WrongCaptchaShowsTheServiceMessageAndSendOtpAgain)
{
    openNode();
    controller()->onRegistration(QString());
    ASSERT_TRUE(captchaShown());
    controller()->onMailChange(kMail);
    controller()->onSendOtpCaptchaChange(QStringLiteral("WRONG"));
    controller()->submitSendOtp();
    ASSERT_TRUE(spinUntil([&] { return toast() == QStringLiteral("Invalid captcha"); }));
    auto *send = dialogOnTop<node_signin::SendOtpDialog>();
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->emailField()->text(), kMail);
    EXPECT_TRUE(controller()->sendOtpForm().emailValid);
    EXPECT_EQ(send->captchaField()->text(), QString());
    ASSERT_TRUE(captchaShown());
}

TEST_F(NodeSignInTest, VerifyFailureAndServerErrorsReturnToVerify)
{
    openNode();
    HttpFake other;
    InstallSettings::instance().setValue(QStringLiteral("makerApiOrigin"), other.origin());
    const QString png = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(QByteArray("x").toBase64());
    other.route("/api/v1/verify/getCaptcha",
                HttpFake::Reply::json(QJsonObject{{"status", true}, {"message", "c"}, {"data", png}}));
    struct Case
    {
        const char *name;
        HttpFake::Reply reply;
        QString toast;
    };
    const Case cases[] = {
        {"service says no", HttpFake::Reply::json(QJsonObject{{"status", false}, {"message", "Invalid OTP"}}),
         "Invalid OTP"},
        {"500", HttpFake::Reply::json(QJsonObject{{"status", true}}, 500),
         "The sign-in could not be completed. The node service answered HTTP error 500."},
        {"true without tokens", HttpFake::Reply::json(QJsonObject{{"status", true}, {"message", "ok"}, {"data", "x"}}),
         "Server error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        other.route("/api/v1/user/verifyOTP", c.reply);
        run(controller()->onVerifyOTP(kMail, QStringLiteral("123456"), QStringLiteral("1"), QStringLiteral(" A ")));
        EXPECT_EQ(toast(), c.toast);
        auto *verify = dialogOnTop<node_signin::VerifyOtpDialog>();
        ASSERT_NE(verify, nullptr);
        EXPECT_EQ(verify->otpEntry()->text(), QString());
        EXPECT_FALSE(controller()->isSignedIn());
        // The answer goes as typed, blanks and all.
        EXPECT_EQ(
            QJsonDocument::fromJson(other.requests("/api/v1/user/verifyOTP").last().body).object().value("captchaValue"),
            QStringLiteral(" A "));
    }
}

// An answer for an earlier captcha request never lands under a newer key.
TEST_F(NodeSignInTest, LateCaptchaAnswerIsDropped)
{
    openNode();
    HttpFake other;
    InstallSettings::instance().setValue(QStringLiteral("makerApiOrigin"), other.origin());
    const auto image = [](char tag) {
        return QJsonObject{{"status", true}, {"message", "c"}, {"data", QString::fromLatin1(QByteArray(3, tag).toBase64())}};
    };
    int calls = 0;
    other.route("/api/v1/verify/getCaptcha", [&](const HttpFake::Request &) {
        ++calls;
        return calls == 1 ? HttpFake::Reply::json(image('a')).after(400) : HttpFake::Reply::json(image('b'));
    });
    qint64 now = 1700000000LL * 1000000;
    controller()->setClock([&now] { return now; });
    controller()->onRegistration(QString());
    ASSERT_TRUE(spinUntil([&] { return calls == 1; }));
    // Closed and opened again a minute later: a new key, a new request.
    controller()->sendOtpDialog()->close();
    now += 61LL * 1000000;
    controller()->onRegistration(QString());
    ASSERT_TRUE(spinUntil([&] { return controller()->captchaLoaded(); }));
    testing_support::spinFor(700);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(controller()->captchaImage(), QByteArray(3, 'b'));
    EXPECT_EQ(controller()->captchaKey(), QString::number(now - 10));
}

// A refresh within the minute asks for the same key, a later one for a new
// key; a second press while the first is running sends nothing.
TEST_F(NodeSignInTest, RefreshKeepsTheKeyForAMinute)
{
    openNode();
    qint64 now = 1700000000LL * 1000000;
    controller()->setClock([&now] { return now; });
    controller()->onRegistration(QString());
    ASSERT_TRUE(captchaShown());
    const auto keys = [this] {
        QStringList out;
        for (const HttpFake::Request &r : net.node().requests("verify/getCaptcha"))
            out.append(r.query);
        return out;
    };
    const int before = int(keys().size());
    now += 59LL * 1000000;
    controller()->refreshCaptcha();
    controller()->refreshCaptcha(); // still loading: ignored
    ASSERT_TRUE(captchaShown());
    now += 2LL * 1000000;
    controller()->refreshCaptcha();
    ASSERT_TRUE(captchaShown());
    const QStringList asked = keys().mid(before);
    const QString first = QStringLiteral("key=%1").arg(1700000000LL * 1000000 - 10);
    EXPECT_EQ(asked, (QStringList{first, QStringLiteral("key=%1").arg(now - 10)}));
    EXPECT_EQ(keys().at(before - 1), first);
}

// Leaving the screen with a sign-in dialog open closes the dialog without
// calling back into the controller that is being destroyed.
TEST_F(NodeSignInTest, LeavingTheScreenClosesItsOpenDialog)
{
    openNode();
    controller()->onVerify(kMail);
    ASSERT_NE(dialogOnTop<node_signin::VerifyOtpDialog>(), nullptr);
    nav().clearAndPush(QStringLiteral("/setting"));
    flush();
    EXPECT_EQ(window->overlay()->top(), nullptr);
}

TEST_F(NodeSignInTest, ClosingVerifyReopensSendOtpOnlyWhileTheScreenIsOpen)
{
    openNode();
    constexpr int kDelayMs = 400;
    controller()->setReopenDelay(std::chrono::milliseconds(kDelayMs));
    controller()->onVerify(kMail);
    ASSERT_NE(dialogOnTop<node_signin::VerifyOtpDialog>(), nullptr);
    QElapsedTimer clock;
    clock.start();
    click(inTopLayer<QAbstractButton>(QStringLiteral("closeButton")));
    // Nothing is on top until the delay has run; on a loaded machine the
    // click's frames alone can outlast it (a timer may fire 5% early).
    if (clock.elapsed() < kDelayMs * 9 / 10)
        EXPECT_EQ(window->overlay()->top(), nullptr);
    node_signin::SendOtpDialog *send = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (send = dialogOnTop<node_signin::SendOtpDialog>()) != nullptr; }));
    EXPECT_EQ(send->emailField()->text(), kMail);
    EXPECT_TRUE(controller()->sendOtpForm().emailValid);

    // Closed again and the screen left before the timer runs: nothing opens.
    send->closeLayer();
    controller()->onVerify(kMail);
    click(inTopLayer<QAbstractButton>(QStringLiteral("closeButton")));
    nav().clearAndPush(QStringLiteral("/setting"));
    flush();
    testing_support::spinFor(kDelayMs + 100); // the timer has run
    EXPECT_EQ(window->overlay()->top(), nullptr);
}

TEST_F(NodeSignInTest, AnUnreachableChainStillEndsTheLoading)
{
    exec(QStringLiteral("UPDATE chain SET primaryRPCUrl = '%1'").arg(app_test::closedOrigin()));
    NodeView *view = openNode();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->state(), QStringLiteral("signedOut"));
    EXPECT_TRUE(view->readProblem()->isVisible());
    EXPECT_TRUE(view->readProblemText()->text().startsWith(QStringLiteral("The network could not be read. ")))
        << view->readProblemText()->text().toStdString();
    EXPECT_EQ(controller()->nodeService(), nullptr);
}

// A token an earlier version stored plain is sealed as the screen starts,
// whatever the network does: while the chain has not answered yet, and
// when it cannot be reached at all. The token stays the one in use.
TEST_F(NodeSignInTest, APlainTokenIsSealedAtStartWithTheNetworkDown)
{
    HttpFake silentChain;
    silentChain.routeUnmatched([](const HttpFake::Request &) { return HttpFake::Reply::silent(); });
    openWindow();
    for (const QString &rpc : {silentChain.origin(), app_test::closedOrigin()}) {
        SCOPED_TRACE(rpc.toStdString());
        exec(QStringLiteral("UPDATE chain SET primaryRPCUrl = '%1'").arg(rpc));
        storage().write(sign_in_tokens::kUserToken, QStringLiteral("plain-legacy-token"));
        ASSERT_EQ(run(storage().flush()), QString());
        nav().clearAndPush(QStringLiteral("/node"));
        ASSERT_TRUE(spinUntil([] {
            return storage().read(sign_in_tokens::kUserToken).toString().startsWith(sign_in_tokens::kProtectedMarker);
        }));
        EXPECT_EQ(run(sign_in_tokens::userToken()), QStringLiteral("plain-legacy-token"));
        EXPECT_EQ(controller()->userToken(), QStringLiteral("plain-legacy-token"));
        if (rpc == silentChain.origin())
            EXPECT_TRUE(controller()->isLoading()) << "sealed before the chain answered";
        nav().clearAndPush(QStringLiteral("/setting"));
        flush();
    }
}

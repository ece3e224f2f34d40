#pragma once
// The first screen of every run. After the delay it decides where the user
// goes:
//  - no wallet: the readable records of the legacy wallet list are moved
//    into the database (in one transaction; only after it committed does the
//    list lose them), then "/home". Records that cannot be read are logged
//    and stay in the list: never lost, and never holding back the others;
//  - wallets but no stored PIN: the "Missing Files" dialog, whose action
//    erases the key-value store and every table but chain and token;
//  - otherwise the PIN: right goes "/home", a closed sheet asks "Are You
//    Sure?" ("No" asks again, "Exit" flushes the store and ends the run).
// A failing step says what could not be done, with "Retry", instead of
// leaving the splash waiting; the error itself goes to the log.
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

#include "app/base/CustomController.h"

class QTimer;

class SplashController : public CustomController
{
    Q_OBJECT
public:
    SplashController();

    // The splash view, on which the PIN sheet opens; set by the view.
    void setContext(QWidget *view) { m_context = view; }
    QWidget *context() const { return m_context; }

    // Starts the timer whose expiry runs the decision; returns at once.
    void navigate();
    void showD();
    void showMissingDialog();

    QTimer *timer() const { return m_timer; }

    // Wait before deciding (3 s unless a test sets another).
    static void setDelay(std::chrono::milliseconds delay);
    static std::chrono::milliseconds delay();

protected:
    void onInit() override;

private:
    QCoro::Task<void> decide();
    QCoro::Task<void> migrateLegacyWallets();
    QCoro::Task<void> askPin();
    QCoro::Task<void> reimport();
    QCoro::Task<void> exitApp();
    // Logs `error` and shows `message` with "Retry", which runs `retry` again.
    void showError(const QString &message, const QString &error, std::function<QCoro::Task<void>(SplashController *)> retry);
    void goHome();

    QPointer<QWidget> m_context;
    QTimer *m_timer;
};

/*
 * Decides, after a delay, what follows the splash screen. A single-shot timer runs decide(), which
 * reads the wallets and then the stored PIN, and ends in a move to home, the PIN sheet or a
 * dialog. The dialog buttons start further coroutines detached: a retry runs the failed step
 * again, and "No" returns to the PIN. Those callbacks hold the controller through a QPointer and
 * the coroutines through a guard, because the route can close while either is pending.
 */
#include "app/modules/splash/SplashController.h"

#include <QJsonArray>
#include <QTimer>

#include <stdexcept>

#include "app/routing/AppRoutes.h"
#include "app/routing/Navigator.h"
#include "app/shell/AppExit.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/storage/LocalStorageService.h"
#include "core/storage/Storage.h"
#include "core/storage/WalletLocalService.h"
#include "store/DBController.h"
#include "ui/dialogs/D.h"
#include "ui/pin/PasswordManager.h"

namespace {
std::chrono::milliseconds &currentDelay()
{
    // One value shared by all splash controllers and created on first use, so a delay set before
    // the first controller exists already counts.
    static std::chrono::milliseconds delay{3000};
    return delay;
}
} // namespace

SplashController::SplashController() : m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    // With `this` as the context object, the connection ends with the controller. The task is
    // detached because a timer slot has nothing to await it.
    connect(m_timer, &QTimer::timeout, this, [this] { async::startDetached(decide(), QStringLiteral("Splash")); });
}

void SplashController::setDelay(std::chrono::milliseconds delay)
{
    // Read only when navigate() starts the timer; a timer already running keeps its old delay.
    currentDelay() = delay;
}

std::chrono::milliseconds SplashController::delay()
{
    return currentDelay();
}

void SplashController::onInit()
{
    // The timer fires from the event loop, so even with a zero delay the base step below runs
    // before decide().
    navigate();
    CustomController::onInit();
}

void SplashController::navigate()
{
    // Starting a running timer restarts it: a second call makes the wait begin again from zero.
    m_timer->start(currentDelay());
}

QCoro::Task<void> SplashController::decide()
{
    auto alive = guard();
    try {
        const QList<Wallet> wallets = co_await dbController()->getAllWallets();
        if (!alive)
            co_return;
        // Without wallets no PIN is asked. The migration is awaited inside the try, so a failed
        // database write also ends in the "Retry" dialog, and the retry starts again from the
        // wallet read.
        if (wallets.isEmpty()) {
            co_await migrateLegacyWallets();
            if (alive)
                goHome();
            co_return;
        }
        // Only the presence of a PIN matters here; the check of what the user enters belongs to
        // askPin().
        const QString storedPin = co_await LocalStorageService::getPassword();
        if (!alive)
            co_return;
        if (storedPin.isEmpty()) {
            showMissingDialog();
            co_return;
        }
    } catch (const std::exception &e) {
        // The member function pointer becomes a callable taking the controller, so showError() can
        // restart the step on whichever object its QPointer still holds.
        if (alive)
            showError(QStringLiteral("Your wallets could not be read. Please try again."), errorText(e),
                      &SplashController::decide);
        co_return;
    }
    // Reached only with at least one wallet and a non-empty stored PIN; the other paths have
    // returned.
    co_await askPin();
}

// Splits the legacy list: with two readable records and one unreadable, two rows go to the
// database and the list is written back with the one left.
QCoro::Task<void> SplashController::migrateLegacyWallets()
{
    auto alive = guard();
    const WalletLocalService::Readable legacy = WalletLocalService::readForMigration();
    for (const QString &problem : legacy.problems)
        Log::write(QStringLiteral("Splash :: legacy wallet list: kept as stored, not moved: ") + problem);
    if (legacy.records.isEmpty())
        co_return; // nothing to move; whatever is stored stays
    QList<WalletCompanion> rows;
    for (const WalletModel &record : legacy.records) {
        WalletCompanion row;
        row.walletName = record.walletName;
        row.walletAddress = record.address;
        row.walletMnemonic = record.mnemonic;
        row.walletPrivateKey = record.privateKey;
        row.walletPublicKey = record.publicKey;
        rows.append(row);
    }
    // An exception passes through to decide(), which awaits this coroutine, and skips the write
    // below.
    co_await dbController()->addNewWallets(rows);
    // Only now: a failed store above leaves the list for the next try. The
    // records that could not be read stay in it (empty when there are none).
    storage().write(WalletLocalService::kWalletListKey, legacy.unreadable);
}

QCoro::Task<void> SplashController::askPin()
{
    auto alive = guard();
    const bool right = co_await PasswordManager::instance().checkPin(m_context);
    if (!alive)
        co_return;
    // A false result leads to the exit question, whose "No" calls askPin() again, so the two
    // alternate until the PIN is right or the user leaves.
    if (right)
        goHome();
    else
        showD();
}

void SplashController::showD()
{
    QPointer<SplashController> self(this);
    // The callback passed by position belongs to "Exit"; "No" on the left gets its own through
    // onLeftTap.
    d.show(QStringLiteral("Do you want exit to Brevane?"), QStringLiteral("Are You Sure?"), QStringLiteral("No"),
           [self] {
               d.hide();
               if (self)
                   async::startDetached(self->exitApp(), QStringLiteral("Splash Exit"));
           },
           QStringLiteral("Exit"),
           {.isWarning = true,
            .onLeftTap =
                [self] {
                    d.hide();
                    if (self)
                        async::startDetached(self->askPin(), QStringLiteral("Splash PIN"));
                },
            .showLeftBtn = true});
}

void SplashController::showMissingDialog()
{
    QPointer<SplashController> self(this);
    d.show(QStringLiteral("Some important files are missing. Please import the wallet again."),
           QStringLiteral("Missing Files"), QString(),
           [self] {
               d.hide();
               if (self)
                   async::startDetached(self->reimport(), QStringLiteral("Splash Reimport"));
           },
           QStringLiteral("Reimport Wallet"), {.isWarning = true});
}

QCoro::Task<void> SplashController::reimport()
{
    auto alive = guard();
    try {
        const QString storeError = co_await LocalStorageService::clearAllData();
        if (!alive)
            co_return;
        // The key-value store reports failure as a returned text. Throwing it leads to the same
        // dialog as a database exception and leaves the database untouched when the first erase
        // failed.
        if (!storeError.isEmpty())
            throw std::runtime_error(storeError.toStdString());
        co_await dbController()->deleteEverything();
    } catch (const std::exception &e) {
        if (alive)
            showError(QStringLiteral("The wallet data could not be erased. Please try again."), errorText(e),
                      &SplashController::reimport);
        co_return;
    }
    if (alive)
        goHome();
}

QCoro::Task<void> SplashController::exitApp()
{
    // The store's last changes reach the file before the run ends.
    if (storageIsOpen()) {
        // A failed flush is only logged, so it does not keep the user from exiting.
        const QString error = co_await storage().flush();
        if (!error.isEmpty())
            Log::write(QStringLiteral("Splash :: flushing the store before exit Error == ") + error);
    }
    exitApplication(0);
}

void SplashController::showError(const QString &message, const QString &error,
                                 std::function<QCoro::Task<void>(SplashController *)> retry)
{
    Log::write(QStringLiteral("Splash Error == ") + error);
    QPointer<SplashController> self(this);
    d.show(message, QStringLiteral("Something Went Wrong"), QString(),
           [self, retry] {
               // Hidden before the retry starts, so that a dialog opened by the retry is not the
               // one being hidden.
               d.hide();
               if (self)
                   async::startDetached(retry(self.data()), QStringLiteral("Splash Retry"));
           },
           QStringLiteral("Retry"), {.isWarning = true});
}

void SplashController::goHome()
{
    // Replacing takes the splash off the stack, so back() cannot return to it. It also closes this
    // controller, whose guards fail from then on.
    if (Navigator *navigator = Navigator::instance())
        navigator->replace(app_routes::home);
}

// The last step of both onboarding roads: the wallet's name, its creation and,
// for the first wallet, the PIN.
#include <QPointer>

#include <exception>

#include "app/modules/home/HomeController.h"
#include "app/modules/home/onboarding/WalletNameDialog.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/Registry.h"
#include "core/storage/PinStore.h"
#include "core/utils/Web3Utils.h"
#include "store/DBController.h"
#include "store/wallet/WalletService.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/pin/PasswordManager.h"
#include "ui/toast/BrevaneToast.h"

namespace {
const QString kSeedAlphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
constexpr int kSeedLength = 60;

// Takes the wallet row of `address` out again; its error text, or "".
QCoro::Task<QString> removeWalletRow(QString address)
{
    QPointer<DBController> db = Registry::find<DBController>();
    if (!db)
        co_return QStringLiteral("The wallet store is not available");
    try {
        const QList<Wallet> wallets = co_await db->getAllWallets();
        for (const Wallet &wallet : wallets) {
            if (wallet.walletAddress.compare(address, Qt::CaseInsensitive) == 0 && db) {
                co_await db->removeWallet(wallet.id);
                co_return QString();
            }
        }
        co_return QString();
    } catch (const std::exception &e) {
        co_return errorText(e);
    }
}

// The first wallet's PIN on disk, or, when it cannot be stored, the new
// wallet row gone again: a wallet without a PIN could never be unlocked.
// Runs to its end even when the screen closes meanwhile.
QCoro::Task<QString> storeFirstPin(QString pin, QString address)
{
    const QString error = co_await PinStore::storePin(pin);
    if (error.isEmpty())
        co_return QString();
    const QString removal = co_await removeWalletRow(address);
    if (!removal.isEmpty())
        Log::write(QStringLiteral("Create Wallet :: Removing the wallet without a PIN Error == ") + removal);
    co_return error;
}
} // namespace

void HomeController::addWalletName(QString phrase, int source)
{
    openOnboardingDialog(new WalletNameDialog(this, phrase, source, generateRandomWord()), OnboardingStep::name, false);
}

QString HomeController::generateRandomWord()
{
    QString seed;
    seed.reserve(kSeedLength);
    for (int i = 0; i < kSeedLength; ++i)
        seed.append(kSeedAlphabet.at(m_onboardingRandom.bounded(static_cast<int>(kSeedAlphabet.size()))));
    return seed;
}

void HomeController::walletNameBack(QString phrase, int source)
{
    closeOnboardingDialog();
    reopenStepBeforeName(phrase, source);
}

void HomeController::reopenStepBeforeName(QString phrase, int source)
{
    if (source == kCreatedPhrase)
        verifySeedDialog(phrase);
    else
        importWalletDialog();
}

void HomeController::walletNameNext(QString phrase, QString name, int source)
{
    if (m_wallets.isEmpty())
        async::startDetached(createWithPin(phrase, name, source), QStringLiteral("Create Wallet"));
    else
        async::startDetached(createWithoutPin(phrase, name, source), QStringLiteral("Create Wallet"));
}

void HomeController::failedCreation(QString error, QString phrase, int source)
{
    BrevaneToast::showError(m_homeContext, error);
    closeOnboardingDialog();
    reopenStepBeforeName(phrase, source);
}

QCoro::Task<void> HomeController::createWithPin(QString phrase, QString name, int source)
{
    auto alive = guard();
    QPointer<QWidget> context = m_homeContext;
    PasswordManager &pins = PasswordManager::instance();
    const QString pin = co_await pins.createPin(context);
    if (!alive || pin.size() != 6)
        co_return;
    const QString repeated = co_await pins.confirmPin(pin, context);
    if (!alive || repeated.size() != 6 || repeated != pin)
        co_return;

    // Local work (the keys, the row, the PIN on disk) that ends by itself in
    // a moment: the plain dots, closed by their own layer.
    QPointer<ui::OverlayEntry> loading = loadingUtils.showLoadingDialog();
    const QString answer = co_await WalletService::createWallet(phrase, name);
    QString error;
    if (!addressIsValid(answer))
        error = answer;
    else
        error = co_await storeFirstPin(pin, answer);
    if (loading)
        loading->close();
    if (!alive)
        co_return;
    if (!error.isEmpty()) {
        // The PIN is dropped: the next attempt asks for a new one.
        failedCreation(error, phrase, source);
        co_return;
    }
    closeOnboardingDialog();
}

QCoro::Task<void> HomeController::createWithoutPin(QString phrase, QString name, int source)
{
    auto alive = guard();
    QPointer<ui::OverlayEntry> loading = loadingUtils.showLoadingDialog();
    const QString answer = co_await WalletService::createWallet(phrase, name);
    if (loading)
        loading->close();
    if (!alive)
        co_return;
    if (!addressIsValid(answer)) {
        failedCreation(answer, phrase, source);
        co_return;
    }
    closeOnboardingDialog();
}

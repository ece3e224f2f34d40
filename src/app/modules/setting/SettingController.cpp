/*
 * Holds the state of the settings screen and runs its PIN-protected actions. Views read the flags
 * and the wallet list and redraw after update(). The longer actions are coroutines: after a wait
 * they check `alive` before touching members, since the screen may have closed meanwhile.
 * Revealing a phrase goes from PIN check to decryption to m_phrase, with m_phraseGeneration
 * cancelling stale requests. Removal goes from dialog to PIN check to database, and once no wallet
 * is left the local store is cleared and the app returns to the home route.
 */
#include "app/modules/setting/SettingController.h"

#include <QCoreApplication>
#include <QFontMetricsF>

#include <exception>

#include "app/routing/AppRoutes.h"
#include "app/routing/Navigator.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/crypto/Encryption.h"
#include "core/i18n/AppTranslation.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/LocalStorageService.h"
#include "core/storage/PinStore.h"
#include "store/DBController.h"
#include "ui/dialogs/D.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/pin/PasswordManager.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"

namespace {
// The removal dialog of both removal flows; "Remove" runs `onRemove`.
void showRemovalDialog(std::function<void()> onRemove)
{
    d.show(i18n::tr(QStringLiteral("surence_remove_wallet")), i18n::tr(QStringLiteral("remove_wallet")),
           QStringLiteral("No"), std::move(onRemove), QStringLiteral("Remove"),
           {.isWarning = true, .onLeftTap = [] { d.hide(); }, .showLeftBtn = true});
}
} // namespace

void SettingController::onInit()
{
    // Started without waiting: the screen opens with an empty list and getWalletList() calls
    // update() when the rows arrive.
    async::startDetached(getWalletList(), QStringLiteral("Setting Wallets"));
    CustomController::onInit();
}

void SettingController::onClose()
{
    // Besides clearing the phrase this raises the generation, so a reveal still waiting for its
    // PIN cannot fill m_phrase after the close.
    closePhrase();
    CustomController::onClose();
}

// Turns three flags into one pane. The phrase wins over the other two, and openPrivacy() and
// openTerms() each clear the other's flag but not the phrase's.
SettingController::RightPane SettingController::rightPane() const
{
    if (m_showPhrase)
        return RightPane::phrase;
    if (m_showPrivacy)
        return RightPane::privacy;
    if (m_showTerms)
        return RightPane::terms;
    return RightPane::none;
}

QStringList SettingController::phraseWords() const
{
    // Splitting an empty string would give a list of one empty word, so no phrase has to be
    // answered with an empty list.
    return m_phrase.isEmpty() ? QStringList() : m_phrase.split(QLatin1Char(' '));
}

QString SettingController::versionText()
{
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("V: ") + (version.isEmpty() ? QStringLiteral("0.0.0") : version);
}

// Every path that hides or replaces the phrase comes through here. The counter marks running
// reveals as outdated: one that noted 4 finds 5 after its wait and stops.
void SettingController::closePhrase()
{
    m_showPhrase = false;
    m_phrase.clear();
    ++m_phraseGeneration;
}

void SettingController::closePanes()
{
    closePhrase();
    m_showPrivacy = false;
    m_showTerms = false;
}

void SettingController::openLeftPane(LeftPane pane)
{
    m_leftPane = pane;
    closePanes();
    update();
}

void SettingController::openPrivacy()
{
    m_showPrivacy = true;
    m_showTerms = false;
    update();
}

void SettingController::openTerms()
{
    m_showTerms = true;
    m_showPrivacy = false;
    update();
}

// A failed read is logged and leaves the previous list standing, so the screen does not turn empty
// because of an error.
QCoro::Task<void> SettingController::getWalletList()
{
    auto alive = guard();
    if (!dbController())
        co_return;
    QList<Wallet> rows;
    try {
        rows = co_await dbController()->getAllWallets();
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Setting :: Wallet List Error == ") + errorText(e));
        co_return;
    }
    if (!alive)
        co_return;
    m_wallets = rows;
    update();
}

QCoro::Task<void> SettingController::onChangePassword()
{
    auto alive = guard();
    m_leftPane = LeftPane::none;
    // Also drops a shown phrase and any reveal in progress before the PIN prompts appear.
    closePanes();
    update();

    PasswordManager &pins = PasswordManager::instance();
    const bool right = co_await pins.checkPin(m_context);
    if (!alive || !right)
        co_return;
    const QString first = co_await pins.createPin(m_context);
    // A result that is not six characters long ends the change quietly. Nothing is stored until
    // the final step, so leaving at any prompt keeps the old PIN.
    if (!alive || first.size() != 6)
        co_return;
    const QString second = co_await pins.confirmPin(first, m_context);
    if (!alive || second.size() != 6 || second != first)
        co_return;
    // Awaited so that a PIN that did not reach the disk is reported; the
    // store then keeps the old one in force.
    const QString error = co_await PinStore::storePin(second);
    if (alive && !error.isEmpty()) {
        Log::write(QStringLiteral("Setting :: Change PIN Error == ") + error);
        BrevaneToast::showError(m_context, QStringLiteral("The new PIN could not be saved; your old PIN stays in force."));
    }
}

QCoro::Task<void> SettingController::showMnemonic(QString encryptedPhrase, QString walletAddress)
{
    auto alive = guard();
    closePhrase();
    update();
    // Read after closePhrase() has raised it, so this request owns the current value. If a second
    // reveal starts during the PIN prompt, the first one no longer matches and gives up, and only
    // the latest phrase can appear.
    const quint64 generation = m_phraseGeneration;

    const bool right = co_await PasswordManager::instance().checkPin(m_context);
    if (!alive || !right || generation != m_phraseGeneration)
        co_return;
    QString phrase;
    try {
        const Encryption encryption(InstallSettings::instance().installationSecretKey());
        // The address is lower-cased first, so the letter case in which the row holds it makes no
        // difference to the decryption.
        phrase = co_await encryption.decrypt(encryptedPhrase, walletAddress.toLower());
    } catch (const std::exception &e) {
        // The decryption's error texts never hold the secret.
        Log::write(QStringLiteral("Setting :: Show Phrase Error == ") + errorText(e));
        co_return;
    }
    // Checked again because decryption is a second wait, during which the pane may have been
    // closed or another wallet chosen.
    if (!alive || generation != m_phraseGeneration)
        co_return;
    m_phrase = phrase;
    // Widths are settled before the phrase is flagged as shown, so the pane first appears with
    // cells that fit.
    growWordCells();
    m_showPhrase = true;
    update();
}

void SettingController::growWordCells()
{
    const QFontMetricsF metrics(brevane_theme::theme().text(brevane_theme::TextRole::labelMedium).font());
    for (const QString &word : phraseWords()) {
        // Each word is measured with a two-digit number in front, whatever its position, so all
        // cells can share one width. The width only grows: from 80, a word needing 95 raises it to
        // 95, and a later one needing 90 leaves it there.
        const qreal needed = metrics.horizontalAdvance(QStringLiteral("12. ") + word) + ui::Sizes::w(4);
        if (m_wordCellWidth < needed) {
            m_wordCellWidth = needed;
            update();
        }
    }
}

void SettingController::copyPhrase()
{
    if (m_phrase.isEmpty())
        return;
    ui::CUtil::copyValue(m_phrase);
    BrevaneToast::show(m_context, i18n::tr(QStringLiteral("phrase_copied"),
                                           {{QStringLiteral("num"), QString::number(phraseWords().size())}}));
}

void SettingController::onWalletDelete(qint64 id)
{
    closePhrase();
    update();
    // The dialog can outlast this controller, so its callback holds a guarded pointer and closes
    // the dialog before the PIN prompt opens.
    QPointer<SettingController> self(this);
    showRemovalDialog([self, id] {
        d.hide();
        if (self)
            async::startDetached(self->removeOneConfirmed(id), QStringLiteral("Setting Remove Wallet"));
    });
}

void SettingController::removeAllWallet()
{
    closePhrase();
    update();
    QPointer<SettingController> self(this);
    showRemovalDialog([self] {
        d.hide();
        if (self)
            async::startDetached(self->removeAllConfirmed(), QStringLiteral("Setting Remove All Wallets"));
    });
}

QCoro::Task<void> SettingController::removeOneConfirmed(qint64 id)
{
    auto alive = guard();
    const bool right = co_await PasswordManager::instance().checkPin(m_context);
    if (!alive || !right)
        co_return;
    // Has to be read before the removal, because removeWallet() reloads m_wallets. With two
    // wallets this is false; read afterwards, the list would have one entry left and the store
    // would be erased with a wallet still in it.
    const bool last = m_wallets.size() < 2;
    const bool removed = co_await removeWallet(id);
    if (!alive || !removed || !last)
        co_return;
    co_await eraseStoreAndGoHome();
}

// Returns true only if the row was removed and the controller is still there, so the caller may go
// on using members after true.
QCoro::Task<bool> SettingController::removeWallet(qint64 id)
{
    auto alive = guard();
    if (!dbController())
        co_return false;
    // Local work that ends by itself in a moment: the plain dots, closed by
    // their own layer (not whatever lies on top by then).
    QPointer<ui::OverlayEntry> loading = loadingUtils.showLoadingDialog();
    QString error;
    try {
        co_await dbController()->removeWallet(id);
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    // Reloaded after a failure too: a half-done removal shows as it is.
    if (alive)
        co_await getWalletList();
    // Closed before the `alive` check, or the dots would stay on screen if the controller went
    // away during the work.
    if (loading)
        loading->close();
    if (!alive)
        co_return false;
    if (!error.isEmpty()) {
        reportRemovalError(QStringLiteral("The wallet could not be removed. Please try again."), error);
        co_return false;
    }
    co_return true;
}

// Unlike the single removal, this clears the store itself, under the same loading dots. The
// clearing does not depend on `alive`: once the rows are deleted it runs even if the screen has
// closed, and only the messages and the navigation are skipped.
QCoro::Task<void> SettingController::removeAllConfirmed()
{
    auto alive = guard();
    const bool right = co_await PasswordManager::instance().checkPin(m_context);
    if (!alive || !right || !dbController())
        co_return;
    QPointer<ui::OverlayEntry> loading = loadingUtils.showLoadingDialog();
    QString error;
    try {
        co_await dbController()->removeAllWallet();
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    // The store is erased only once the rows are gone.
    QString storeError;
    if (error.isEmpty())
        storeError = co_await LocalStorageService::clearAllData();
    if (loading)
        loading->close();
    if (!alive)
        co_return;
    if (!error.isEmpty()) {
        // Wallets and balances go in one transaction: nothing was removed.
        reportRemovalError(QStringLiteral("The wallets could not be removed. Please try again."), error);
        co_await getWalletList();
        co_return;
    }
    startOverAtHome(storeError);
}

// Follows the removal of the last wallet, when the settings and the PIN have no wallet left to
// serve.
QCoro::Task<void> SettingController::eraseStoreAndGoHome()
{
    auto alive = guard();
    const QString error = co_await LocalStorageService::clearAllData();
    if (alive)
        startOverAtHome(error);
}

// Common end of both removal flows. An empty storeError means the store was cleared on disk too;
// an error is reported but does not stop the return to the home route.
void SettingController::startOverAtHome(const QString &storeError)
{
    // The rows are gone. In memory the store is empty whatever the disk
    // said, PIN included; a file that could not be written now is written
    // again with the next change. The toast goes on the window, which stays
    // when this screen goes.
    if (!storeError.isEmpty())
        reportRemovalError(QStringLiteral("Your wallets were removed, but the PIN and settings could not yet be "
                                          "erased from the disk. Check that the wallet's data folder can be written."),
                           storeError, m_context ? m_context->window() : nullptr);
    if (Navigator *navigator = Navigator::instance())
        navigator->clearAndPush(app_routes::home);
}

void SettingController::reportRemovalError(const QString &message, const QString &error, QWidget *context)
{
    Log::write(QStringLiteral("Setting :: Remove Wallet Error == ") + error);
    // Without an explicit context the toast goes on the screen's own context, which suits errors
    // after which the screen stays open.
    BrevaneToast::showError(context ? context : m_context.data(), message);
}

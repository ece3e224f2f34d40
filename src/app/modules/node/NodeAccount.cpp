// A new node wallet (its password shown once) and the sign-out, which only
// forgets the node service's keys on this machine.
#include <QPointer>

#include <memory>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/ServiceWait.h"
#include "app/modules/node/account/PasswordDialog.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "core/common/Async.h"
#include "core/common/Log.h"
#include "core/storage/SignInTokens.h"
#include "core/storage/Storage.h"
#include "ui/dialogs/D.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"

namespace {

// What sign-out removes, in this order.
const QStringList kSignedInKeys{sign_in_tokens::kUserToken, sign_in_tokens::kRefreshToken, QStringLiteral("OWN_REFER_CODE"),
                                QStringLiteral("INVITE_LINK"), QStringLiteral("REFER_ACTIVATED")};

} // namespace

// The alert needs both a listed wallet and the unbought flag; with an empty list the flag alone
// does not stop a new wallet.
void NodeController::onAddWallet()
{
    if (!m_wallets.entries.isEmpty() && m_hasUnboughtWallet)
        newWalletAlertDialog();
    else
        newWalletDialog();
}

void NodeController::newWalletDialog()
{
    // The dialog does not belong to the controller and may be answered after it is gone; "Create"
    // then only hides the dialog.
    QPointer<NodeController> self(this);
    d.show(QStringLiteral("Are you sure generate new account?"), QStringLiteral("New Account"), QStringLiteral("Cancel"),
           [self] {
               d.hide();
               if (self)
                   async::startDetached(self->createNewWallet(), kNodeLogTag + QStringLiteral("create wallet"));
           },
           QStringLiteral("Create"), {.onLeftTap = [] { d.hide(); }, .showLeftBtn = true});
}

void NodeController::newWalletAlertDialog()
{
    d.show(QStringLiteral("Need to complete buying process first."), QStringLiteral("Already Have Wallet"), QString(),
           [] { d.hide(); }, QStringLiteral("Close"), {.isWarning = true});
}

QCoro::Task<void> NodeController::createNewWallet()
{
    // Taken before the first await: once the coroutine resumes, this tells whether the
    // controller's members may still be used.
    auto alive = guard();
    m_hasUnboughtWallet = false;
    update();
    // The answer is the new wallet's password: NodeApi keeps it out of the log.
    node_wait::Ask ask{node_api::Request::CreateWallet, QString(),
                       node_wait::writeLabel(QStringLiteral("Creating a new node wallet."),
                                             QStringLiteral("The new node wallet could not be created."))};
    const node_wait::Written made = co_await node_wait::write(this, m_context, m_api, std::move(ask));
    if (!alive) {
        // Its password is shown only once, in this screen's dialog.
        if (made.answer && made.answer->status)
            BrevaneToast::showError(nullptr, QStringLiteral("A new node wallet was created after its screen was closed: "
                                                            "its password could not be shown."));
        co_return;
    }
    // The list as the service has it now, whatever came of the request.
    async::startDetached(getNodeWallets(), kNodeLogTag + QStringLiteral("wallets"));
    if (!made.answer)
        co_return; // told
    if (!made.answer->status) {
        BrevaneToast::showError(m_context, made.answer->message);
        co_return;
    }
    // Shown after a left wait too: the service shows the password only once.
    passwordDialog(made.answer->data.isString() ? made.answer->data.toString() : QString());
}

// Holds the password in m_shownPassword while the dialog is open, with two flags that decide when
// it may be closed: agreed and copied. Both start false, so each new password has to be agreed to
// and copied afresh.
void NodeController::passwordDialog(QString password)
{
    // An earlier dialog is closed before the new password is stored, because
    // onPasswordDialogClosed wipes m_shownPassword and both flags.
    if (m_passwordDialog)
        m_passwordDialog->close();
    m_shownPassword = std::move(password);
    m_passwordAgreed = false;
    m_passwordCopied = false;
    m_passwordDialog = openDialog(new node_account::PasswordDialog(this));
    if (m_passwordDialog)
        connect(m_passwordDialog, &ui::OverlayEntry::closed, this, &NodeController::onPasswordDialogClosed);
    update();
}

void NodeController::togglePasswordAgreed()
{
    // The agreement can be taken back, which locks Back again; the copied flag stays set until the
    // dialog closes.
    m_passwordAgreed = !m_passwordAgreed;
    if (m_passwordDialog)
        m_passwordDialog->setDismissOnBack(m_passwordAgreed && m_passwordCopied);
    update();
}

void NodeController::copyPassword()
{
    ui::CUtil::copyValue(m_shownPassword);
    m_passwordCopied = true;
    if (m_passwordDialog)
        m_passwordDialog->setDismissOnBack(m_passwordAgreed && m_passwordCopied);
    update();
    BrevaneToast::show(m_context, QStringLiteral("Wallet Password Copied"));
}

void NodeController::closePasswordDialog()
{
    // The agreement is checked first and its lack is passed over silently; agreed but not copied
    // gives the toast. Only with both does the dialog close.
    if (!m_passwordAgreed)
        return;
    if (!m_passwordCopied) {
        BrevaneToast::show(m_context, QStringLiteral("Please copy Wallet Password first."));
        return;
    }
    if (m_passwordDialog)
        m_passwordDialog->close();
}

// Runs on the dialog's closed signal, so the password is dropped whether the button or Back closed
// it.
void NodeController::onPasswordDialogClosed()
{
    m_passwordDialog = nullptr;
    m_shownPassword.clear();
    m_passwordAgreed = false;
    m_passwordCopied = false;
    update();
}

void NodeController::deleteAccountDialog()
{
    QPointer<NodeController> self(this);
    // The dialog's own layer, closed once the sign-out is done.
    auto dialog = std::make_shared<QPointer<ui::OverlayEntry>>();
    d.show(QStringLiteral("Are you sure deleting your account?"), QStringLiteral("Delete Account"), QStringLiteral("Cancel"),
           [self, dialog] {
               if (self)
                   async::startDetached(self->signOutAndClose(*dialog), kNodeLogTag + QStringLiteral("sign out"));
           },
           QStringLiteral("Delete"), {.onLeftTap = [] { d.hide(); }, .showLeftBtn = true});
    ui::OverlayHost *host = ui::OverlayHost::primary();
    // The top layer is taken only if it shows a DView, so that some other overlay is not closed in
    // its place. Otherwise the holder stays null and signOutAndClose closes nothing.
    if (host && host->top() && qobject_cast<ui::DView *>(host->top()->content()))
        *dialog = host->top();
}

QCoro::Task<void> NodeController::signOutAndClose(QPointer<ui::OverlayEntry> dialog)
{
    // After this await only the weak pointer is used and no member, so it does not matter whether
    // the controller outlived the sign-out.
    co_await signOut();
    if (dialog)
        dialog->close();
}

// Works in two stages. The state in memory is cleared in one go, with no await in between, so that
// nothing else sees it half signed out; then the stored keys are removed one after the other.
QCoro::Task<void> NodeController::signOut()
{
    auto alive = guard();
    sign_in_tokens::forget();
    // Whatever the signed-in loads still bring from now on is dropped; the
    // screen is signed out before the keys are gone from the disk.
    ++m_signInEpoch;
    m_activeCount = 0;
    m_inactiveCount = 0;
    clearWallets();
    m_selectedId.reset();
    m_hasUnboughtWallet = false;
    m_totalUnclaimed = 0.0;
    m_userToken.clear();
    m_walletsRead = false;
    // The same three reads that startSignedInLoads starts; entries for other opening reads stay.
    for (const OpeningRead read : {OpeningRead::Wallets, OpeningRead::ReferReport, OpeningRead::ReferCode})
        m_unread.remove(read);
    m_rewards->clearReferState();
    update();
    // With no open storage there are no keys to remove, and the sign-out in memory is the whole of
    // it.
    if (!storageIsOpen())
        co_return;
    for (const QString &key : kSignedInKeys) {
        storage().remove(key);
        // Flushed after each key, so an error belongs to the key just removed. It is logged and
        // the loop goes on with the next one.
        const QString error = co_await storage().flush();
        if (!alive)
            co_return;
        if (!error.isEmpty())
            Log::write(kNodeLogTag + QStringLiteral("sign out: ") + error);
    }
    // A request that read the token meanwhile kept it again.
    sign_in_tokens::forget();
}

void NodeController::onSignInRefused(const QString &token)
{
    // A late refusal of an older token must not end a newer sign-in. As signOut empties
    // m_userToken, several requests refused with the same token sign out once.
    if (token.isEmpty() || token != m_userToken)
        return;
    Log::write(kNodeLogTag + QStringLiteral("the node service no longer takes the sign-in: signed out"));
    // Stays set until applyUserToken takes a new token; a sign-out through the delete dialog does
    // not set it.
    m_signInEnded = true;
    async::startDetached(signOut(), kNodeLogTag + QStringLiteral("sign out"));
}

std::function<void(const QString &)> NodeController::signInRefusal()
{
    // The API object keeps this callback, and a refusal may arrive when the controller is gone: it
    // is then ignored.
    QPointer<NodeController> self(this);
    return [self](const QString &token) {
        if (self)
            self->onSignInRefused(token);
    };
}

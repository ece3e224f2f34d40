/*
 * Gives screen controllers their chain rows and opens the shared dialogs on an overlay host.
 * onInit starts a detached query for the rows; until it ends, explorerBase has only its argument
 * and the installation setting to go by. Each dialog method looks for a host first and does
 * nothing without one, then builds its view and pushes it with the options that fit.
 */
#include "app/base/CustomController.h"

#include "core/common/Async.h"
#include "core/common/Registry.h"
#include "core/decimal/Big.h"
#include "core/settings/InstallSettings.h"
#include "core/utils/Web3Utils.h"
#include "store/DBController.h"
#include "ui/dialogs/ReceiveView.h"
#include "ui/dialogs/SendConfirmationView.h"
#include "ui/dialogs/TrxCompleteView.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/utils/WebLink.h"

namespace {
// A null context means the primary host; the answer can be null, so callers check it.
ui::OverlayHost *hostFor(QWidget *context)
{
    return context ? ui::OverlayHost::of(context) : ui::OverlayHost::primary();
}
} // namespace

CustomController::CustomController() : m_dbController(Registry::find<DBController>()) {}

void CustomController::onInit()
{
    Controller::onInit();
    // loadChains uses m_dbController unchecked, so it must not start without a store.
    if (m_dbController)
        async::startDetached(loadChains(), QStringLiteral("Load Chains"));
}

QCoro::Task<void> CustomController::loadChains()
{
    // Taken before the query suspends this coroutine: the controller may be gone when it resumes,
    // and then neither m_chains nor update() may be touched.
    auto alive = guard();
    const QList<Chain> rows = co_await m_dbController->getAllChain();
    if (!alive)
        co_return;
    m_chains = rows;
    update();
}

void CustomController::openLinks(const QString &url)
{
    ui::openWebLink(url);
}

QString CustomController::explorerBase(const std::optional<QString> &blockExplorerUrl) const
{
    // An empty text counts as absent, here and in the chain row below.
    if (blockExplorerUrl && !blockExplorerUrl->isEmpty())
        return *blockExplorerUrl;
    if (!m_chains.isEmpty() && m_chains.first().blockExplorerUrl && !m_chains.first().blockExplorerUrl->isEmpty())
        return *m_chains.first().blockExplorerUrl;
    return InstallSettings::instance().value(QStringLiteral("mainnetExplorerUrl"));
}

ui::OverlayEntry *CustomController::sendConfirmationBS(QWidget *context, QString amount, QString fee, QString fromAddress,
                                                       std::function<void()> onConfirm, QString feeTicker, QString toAddress,
                                                       QString ticker, bool sameCoin)
{
    ui::OverlayHost *host = hostFor(context);
    if (!host)
        return nullptr;
    const ui::SendConfirmationView::Values values{amount, fee, fromAddress, toAddress, ticker, feeTicker, sameCoin};
    ui::SendConfirmationView *view = nullptr;
    // A text that is no number comes out of the view's constructor as a BigError, so there is no
    // view to free and nothing is pushed.
    try {
        view = new ui::SendConfirmationView(values, std::move(onConfirm), {});
    } catch (const BigError &) {
        BrevaneToast::showError(context, QStringLiteral("Invalid amount"));
        return nullptr;
    }
    return host->push(view, ui::OverlayOptions::dialog(false, true, false));
}

void CustomController::onTrxCompleteDialog(QString title, QString hash, TrxCompleteOptions options)
{
    ui::OverlayHost *host = ui::OverlayHost::primary();
    if (!host)
        return;
    std::function<void()> onExplorer;
    if (isTransactionHash(hash)) {
        const QString link = explorerBase(options.blockExplorerUrl) + QStringLiteral("/tx/") + hash;
        // Holds the finished link by value and calls a static method, so the button does not
        // depend on this controller still being alive.
        onExplorer = [link] { openLinks(link); };
    }
    auto *view = new ui::TrxCompleteView(title, options.content, options.onBack, std::move(onExplorer));
    host->push(view, ui::OverlayOptions::dialog(false, options.canPop, false));
}

void CustomController::receiveDetail(QWidget *context, QString address)
{
    ui::OverlayHost *host = hostFor(context);
    if (!host)
        return;
    // The copy callback may run after the screen is gone; this pointer is null by then instead of
    // dangling.
    QPointer<QWidget> screen(context);
    auto onCopy = [screen, address] {
        ui::CUtil::copyValue(address);
        BrevaneToast::show(screen, QStringLiteral("Wallet address copied to clipboard"));
    };
    host->push(new ui::ReceiveView(address, {}, std::move(onCopy)), ui::OverlayOptions::dialog(true, true, true));
}

/*
 * Brings a wallet from the route argument, the store or the picker into m_wallet and passes the
 * change on to the tab controllers. getPreData runs once the screen is ready and ends in
 * takeWallet, either at once or when the watched table gets its first row. selectWallet fills two
 * parallel lists for the picker, whose taps change only the flags until onSelectPicked commits the
 * choice.
 */
#include "app/modules/convert/ConvertController.h"

#include "app/modules/convert/WalletPickerView.h"
#include "app/modules/convert/bridge/BridgeController.h"
#include "app/modules/convert/stake/StakeController.h"
#include "app/modules/convert/swap/SwapController.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "ui/overlay/OverlayHost.h"

ConvertController::ConvertController() = default;

void ConvertController::onInit()
{
    // Without this type check a missing or foreign argument would convert to a default Wallet and
    // pass for a real row.
    if (arguments().metaType() == QMetaType::fromType<Wallet>())
        m_wallet = arguments().value<Wallet>();
    CustomController::onInit();
}

void ConvertController::onReady()
{
    CustomController::onReady();
    async::startDetached(getPreData(), QStringLiteral("Convert Wallet"));
}

void ConvertController::onClose()
{
    m_waitForWallet.reset();
    if (ui::OverlayEntry *picker = walletPicker())
        picker->close();
    CustomController::onClose();
}

ui::OverlayEntry *ConvertController::walletPicker() const
{
    return m_walletPicker && m_walletPicker->isOpen() ? m_walletPicker.data() : nullptr;
}

QCoro::Task<void> ConvertController::getPreData()
{
    // The controller may be gone when the store answers, so the guard is checked after the await
    // and before any member is touched.
    auto alive = guard();
    if (!dbController())
        co_return;
    std::optional<Wallet> first;
    try {
        first = co_await dbController()->getFirstWallet();
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Convert Wallet Error == ") + errorText(e));
    }
    if (!alive)
        co_return;
    // A failed read leaves `first` empty and so goes on to the watch below, just as an empty table
    // does.
    if (first) {
        takeWallet(*first);
        co_return;
    }
    // No wallet yet: the first row that appears is the screen's.
    m_waitForWallet = dbController()->getWalletsStream([this](const WatchEvent<QList<Wallet>> &event) {
        if (!event.value || event.value->isEmpty())
            return;
        const Wallet wallet = event.value->first();
        // Queued because a direct reset would release the watch from inside its own callback.
        QMetaObject::invokeMethod(
            this, [this] { m_waitForWallet.reset(); }, Qt::QueuedConnection);
        takeWallet(wallet);
    });
}

void ConvertController::takeWallet(const Wallet &wallet)
{
    // Only id and address count as a change. If the route gave wallet 3 and the store's first row
    // is wallet 3 under a new name, the row is replaced and redrawn but the tabs are not
    // restarted.
    const bool changed = !m_wallet || m_wallet->id != wallet.id || m_wallet->walletAddress != wallet.walletAddress;
    m_wallet = wallet;
    update();
    // The tabs work on the wallet the chip shows.
    if (changed)
        tellTabs();
}

void ConvertController::tellTabs()
{
    // One try covers all three tabs: a throw at the first skips the other two and is logged.
    try {
        auto &registry = ControllerRegistry::instance();
        registry.find<SwapController>()->onChangeWallet();
        registry.find<BridgeController>()->onChangeWallet();
        registry.find<StakeController>()->onChangeWallet();
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Convert Wallet Error == ") + errorText(e));
    }
}

QCoro::Task<void> ConvertController::selectWallet()
{
    auto alive = guard();
    if (walletPicker() || !dbController())
        co_return;
    QList<Wallet> wallets;
    try {
        wallets = co_await dbController()->getAllWallets();
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Convert Wallet Error == ") + errorText(e));
    }
    // Asked again because two quick taps can both pass the first check while the rows load; the
    // later one must not push a second picker.
    if (!alive || walletPicker())
        co_return;
    // Both lists share their indexes, which onSelectPicked relies on. With rows A, B, C and B in
    // use, the flags become false, true, false.
    m_pickerWallets = wallets;
    m_walletSelection.clear();
    for (const Wallet &w : std::as_const(wallets))
        m_walletSelection.append(m_wallet && w.walletAddress == m_wallet->walletAddress);
    ui::OverlayHost *host = ui::OverlayHost::primary();
    if (!host)
        co_return;
    m_walletPicker = host->push(new WalletPickerView(this), ui::OverlayOptions::dialog(false, false, true));
    // The picker lives in the overlay host but was given this controller, so it must not outlast
    // it. The lambda holds its own QPointer because the members are already destroyed when this
    // signal comes.
    connect(this, &QObject::destroyed, m_walletPicker, [entry = m_walletPicker] {
        if (entry)
            entry->close();
    });
    update();
}

void ConvertController::onTapWallet(int index)
{
    if (index < 0 || index >= m_walletSelection.size())
        return;
    for (bool &flag : m_walletSelection)
        flag = false;
    m_walletSelection[index] = true;
    update();
}

void ConvertController::onCancelPicker()
{
    if (ui::OverlayEntry *picker = walletPicker())
        picker->close();
}

void ConvertController::onSelectPicked()
{
    // No flag is set when the wallet in use is not among the rows and no card was tapped; the
    // picker then stays open.
    const qsizetype index = m_walletSelection.indexOf(true);
    if (index < 0)
        return;
    m_wallet = m_pickerWallets.at(index);
    update();
    if (ui::OverlayEntry *picker = walletPicker())
        picker->close();
    // Also for the wallet already in use: the tabs start again.
    tellTabs();
}

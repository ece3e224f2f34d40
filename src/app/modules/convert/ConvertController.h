#pragma once
// The convert screen: the one wallet its three tabs ("Swap", "Bridge",
// "Stake") work on, and the wallet picker that changes it for all of them.
//
// The route's argument is the home screen's selected Wallet row (it may be
// absent). Once ready the screen takes the first wallet row of the store
// instead, and waits for one when there is none yet; the tabs are told
// whenever the wallet changes, in the order swap, bridge, stake.
#include <QList>
#include <QPointer>

#include <optional>

#include "app/base/CustomController.h"
#include "store/database/Watch.h"
#include "store/rows/Wallet.h"

namespace ui {
class OverlayEntry;
}

class ConvertController : public CustomController
{
    Q_OBJECT
public:
    ConvertController();

    const std::optional<Wallet> &wallet() const { return m_wallet; }
    // One flag per row of the open picker (pickerWallets()).
    const QList<bool> &walletSelection() const { return m_walletSelection; }
    const QList<Wallet> &pickerWallets() const { return m_pickerWallets; }
    // The open picker's layer, or null.
    ui::OverlayEntry *walletPicker() const;

    QCoro::Task<void> getPreData();
    // Opens the wallet picker.
    QCoro::Task<void> selectWallet();
    // The picker: a tap on a card, "Cancel" and "Select".
    void onTapWallet(int index);
    void onCancelPicker();
    void onSelectPicked();

protected:
    void onInit() override;
    void onReady() override;
    void onClose() override;

private:
    void takeWallet(const Wallet &wallet);
    void tellTabs();

    std::optional<Wallet> m_wallet;
    QList<bool> m_walletSelection;
    QList<Wallet> m_pickerWallets;
    QPointer<ui::OverlayEntry> m_walletPicker;
    WatchHandle<QList<Wallet>> m_waitForWallet;
};

#pragma once
// The middle pane of the node screen: the selected node wallet's BRV and
// BRVN, its address as a QR code (only a valid address), the node's state
// with the information dialog, the address chip that copies it, the
// claimable reward and the actions Withdraw, Claim, Buy and Renew Key.
#include <QPointer>
#include <QWidget>

#include <optional>

#include "app/modules/node/wallets/NodeWalletRows.h"

class NodeController;
class QLabel;
class QPushButton;
class QVBoxLayout;
namespace ui {
class QrCodeView;
class TapArea;
} // namespace ui

namespace node_panes {

class DeviceView;
class StatusDot;

class NodeWalletView : public QWidget
{
    Q_OBJECT
public:
    explicit NodeWalletView(NodeController *controller, QWidget *parent = nullptr);

    // What the pane shows now; none while no node wallet is selected.
    const std::optional<node_rows::WalletPane> &pane() const { return m_pane; }
    DeviceView *brv() const { return m_brv; }
    DeviceView *brvn() const { return m_brvn; }
    ui::QrCodeView *qrCode() const { return m_qr; } // null for an invalid address
    ui::TapArea *statusRow() const { return m_statusRow; }
    StatusDot *statusDot() const { return m_statusDot; }
    ui::TapArea *addressChip() const { return m_addressChip; }
    DeviceView *claimValue() const { return m_claim; }
    QPushButton *withdrawButton() const { return m_withdraw; }
    QPushButton *claimButton() const { return m_claimButton; }
    QPushButton *buyButton() const { return m_buy; }
    QPushButton *renewButton() const { return m_renew; }
    // The QR code's light square, one size for every node wallet.
    QWidget *qrBox() const { return m_qrBox; }
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showQr(const std::optional<QString> &address);
    void fitQr();

    QPointer<NodeController> m_controller;
    std::optional<node_rows::WalletPane> m_pane;
    DeviceView *m_brv;
    DeviceView *m_brvn;
    QWidget *m_qrBox;
    ui::QrCodeView *m_qr = nullptr;
    QLabel *m_qrInvalid = nullptr;
    ui::TapArea *m_statusRow;
    StatusDot *m_statusDot;
    QLabel *m_statusName;
    ui::TapArea *m_addressChip;
    QLabel *m_addressText;
    DeviceView *m_claim;
    QWidget *m_unboughtGap;
    QPushButton *m_withdraw;
    QPushButton *m_claimButton;
    QPushButton *m_buy;
    QPushButton *m_renew;
};

} // namespace node_panes

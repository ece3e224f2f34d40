#pragma once
// "Buy Node Key" / "Renew Node Key": the node wallet's BRV, its address as a
// QR code, the stock (buy) or the key's plan (renew), the price and the
// warning on the left; the stepper with the "Send" and "Buy" steps on the
// right. Draws the controller's state on every update.
#include <QPointer>

#include "app/modules/node/keys/KeyRules.h"
#include "app/modules/node/rewards/RewardParts.h"

class NodeController;
class QLabel;
class PurchaseStep;
class TransferStep;
namespace ui {
class QrCodeView;
class StepperA;
} // namespace ui

class KeyDialog : public node_rewards::RewardCard
{
    Q_OBJECT
public:
    KeyDialog(NodeController *controller, node_keys::Flow flow, QWidget *parent = nullptr);

    node_keys::Flow flow() const { return m_flow; }
    ui::StepperA *stepper() const { return m_stepper; }
    TransferStep *transferStep() const { return m_transfer; }
    PurchaseStep *purchaseStep() const { return m_purchase; }
    QLabel *balanceChip() const { return m_balance; }
    QLabel *thirdItem() const { return m_third; }
    QLabel *priceChip() const { return m_price; }
    // Null when the node wallet has no valid address.
    ui::QrCodeView *qrCode() const { return m_qr; }

private:
    void redraw();

    QPointer<NodeController> m_controller;
    node_keys::Flow m_flow;
    QLabel *m_balance;
    ui::QrCodeView *m_qr = nullptr;
    QLabel *m_planIcon = nullptr;
    QLabel *m_third;
    QLabel *m_price;
    ui::StepperA *m_stepper;
    TransferStep *m_transfer;
    PurchaseStep *m_purchase;
};

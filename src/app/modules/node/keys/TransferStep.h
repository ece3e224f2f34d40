#pragma once
// The "Send" step: the paying wallet, the BRV still missing on the node
// wallet with the transfer's state, "Next" when nothing is missing, else
// "Send", and the shortfall of the paying wallet; while its payment is on
// its way, what it waits for and that the wait may be left, and Cancel once
// the node refuses its re-sends. Draws the
// controller's state on every update.
#include <QPointer>
#include <QWidget>

#include "app/modules/node/keys/KeyRules.h"

class NodeController;
class QLabel;
class QPushButton;
class QStackedWidget;

class TransferStep : public QWidget
{
    Q_OBJECT
public:
    TransferStep(NodeController *controller, node_keys::Flow flow, QWidget *parent = nullptr);

    QPushButton *walletSelector() const { return m_selector; }
    QLabel *amount() const { return m_amount; }
    // "idle", "sending" or "sent".
    QString statusShown() const;
    QPushButton *nextButton() const { return m_next; }
    QPushButton *sendButton() const { return m_send; }
    QWidget *shortfallCard() const { return m_shortfall; }
    QLabel *shortfallText() const { return m_shortfallText; }
    QLabel *note() const { return m_note; }
    QLabel *leaveHint() const { return m_hint; }
    // Shown once the node refuses the payment's re-sends.
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void redraw();

    QPointer<NodeController> m_controller;
    node_keys::Flow m_flow;
    QPushButton *m_selector;
    QLabel *m_amount;
    QStackedWidget *m_status;
    QPushButton *m_next;
    QPushButton *m_send;
    QWidget *m_shortfall;
    QLabel *m_shortfallText;
    QLabel *m_note;
    QLabel *m_hint;
    QPushButton *m_cancel;
};

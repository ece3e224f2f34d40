#pragma once
// "Activate Account": the node wallet's password, sent once before a key is
// bought or renewed. One for each of the two flows, on its own fields.
#include <QPointer>

#include "app/modules/node/rewards/NodeRewards.h"
#include "app/modules/node/rewards/RewardParts.h"

class NodeController;
class QLabel;
class QLineEdit;
class QPushButton;

class ActivateWalletDialog : public node_rewards::RewardCard
{
    Q_OBJECT
public:
    ActivateWalletDialog(NodeController *controller, NodeRewards::Flow flow, QWidget *parent = nullptr);

    QLineEdit *passwordField() const { return m_password; }
    QLabel *error() const { return m_error; }
    QPushButton *activate() const { return m_activate; }

private:
    void redraw();

    QPointer<NodeController> m_controller;
    NodeRewards::Flow m_flow;
    QLineEdit *m_password;
    QLabel *m_error;
    QPushButton *m_activate;
};

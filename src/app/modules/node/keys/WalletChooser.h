#pragma once
// "Select Wallet": one row per local wallet (avatar, name and short address,
// the mark of the chosen one), "Cancel" and "Select".
#include <QList>
#include <QPointer>

#include "app/modules/node/keys/KeyRules.h"
#include "app/modules/node/rewards/RewardParts.h"

class NodeController;
class QPushButton;

class WalletChooser : public node_rewards::RewardCard
{
    Q_OBJECT
public:
    WalletChooser(NodeController *controller, node_keys::Flow flow, QWidget *parent = nullptr);

    QList<QPushButton *> rows() const { return m_rows; }
    QPushButton *selectButton() const { return m_select; }

private:
    void redraw();

    QPointer<NodeController> m_controller;
    node_keys::Flow m_flow;
    QList<QPushButton *> m_rows;
    QPushButton *m_select;
};

#pragma once
// "Claim Reward": the node wallet's password, then the claim.
#include <QPointer>

#include "app/modules/node/rewards/RewardParts.h"

class NodeController;
class QLabel;
class QLineEdit;
class QPushButton;

class ClaimRewardDialog : public node_rewards::RewardCard
{
    Q_OBJECT
public:
    explicit ClaimRewardDialog(NodeController *controller, QWidget *parent = nullptr);

    QLineEdit *passwordField() const { return m_password; }
    QLabel *error() const { return m_error; }
    QLabel *heldNotice() const { return m_held; }
    QPushButton *claim() const { return m_claim; }

private:
    void redraw();

    QPointer<NodeController> m_controller;
    QLineEdit *m_password;
    QLabel *m_error;
    QPushButton *m_claim;
    QLabel *m_held; // a write of the node wallet is followed: why the button is off
};

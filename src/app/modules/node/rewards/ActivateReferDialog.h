#pragma once
// "Reward Claim Address": the own refer code (or another of its form), the
// address that receives the referral income and the first node wallet's
// password.
#include <QPointer>

#include "app/modules/node/rewards/RewardParts.h"

class NodeController;
class QLabel;
class QLineEdit;
class QPushButton;

class ActivateReferDialog : public node_rewards::RewardCard
{
    Q_OBJECT
public:
    explicit ActivateReferDialog(NodeController *controller, QWidget *parent = nullptr);

    QLineEdit *codeField() const { return m_code; }
    QLabel *codeTick() const { return m_tick; }
    QLineEdit *addressField() const { return m_address; }
    QLineEdit *passwordField() const { return m_password; }
    QLabel *walletLine() const { return m_wallet; }
    QLabel *error() const { return m_error; }
    QPushButton *submit() const { return m_submit; }

private:
    void redraw();

    QPointer<NodeController> m_controller;
    QLineEdit *m_code;
    QLabel *m_tick;
    QLineEdit *m_address;
    QLineEdit *m_password;
    QLabel *m_wallet;
    QLabel *m_error;
    QPushButton *m_submit;
};

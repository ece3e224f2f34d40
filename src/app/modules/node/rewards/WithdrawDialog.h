#pragma once
// "Fund Withdraw": the coin, the receiving address, the amount, the node
// wallet's password and the captcha, the error line (or why "Withdraw" is
// off) and the buttons. Draws the controller's state on every update and
// forwards each edit.
#include <QPointer>

#include "app/modules/node/rewards/RewardParts.h"

class NodeController;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace node_signin {
class CaptchaBox;
}

class WithdrawDialog : public node_rewards::RewardCard
{
    Q_OBJECT
public:
    explicit WithdrawDialog(NodeController *controller, QWidget *parent = nullptr);

    QComboBox *coin() const { return m_coin; }
    QLineEdit *addressField() const { return m_address; }
    QLineEdit *amountField() const { return m_amount; }
    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *captchaField() const { return m_captcha; }
    node_signin::CaptchaBox *captchaBox() const { return m_captchaBox; }
    QLabel *error() const { return m_error; }
    QLabel *heldNotice() const { return m_held; }
    // Why "Withdraw" is off, shown while the error line is empty.
    QLabel *reason() const { return m_reason; }
    QPushButton *withdraw() const { return m_withdraw; }

private:
    void redraw();

    QPointer<NodeController> m_controller;
    QComboBox *m_coin;
    QLineEdit *m_address;
    QLineEdit *m_amount;
    QLineEdit *m_password;
    node_signin::CaptchaBox *m_captchaBox;
    QLineEdit *m_captcha;
    QLabel *m_error;
    QLabel *m_reason;
    QPushButton *m_withdraw;
    QLabel *m_held; // a write of the node wallet is followed: why the button is off
};

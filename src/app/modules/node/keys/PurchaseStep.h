#pragma once
// The "Buy" step: the node wallet's password with its paste icon, the
// captcha with its refresh icon and answer, the renew step's message line,
// and "Buy" / "Renew" under a busy layer while the request runs. Draws the
// controller's state on every update.
#include <QPointer>
#include <QWidget>

#include "app/modules/node/keys/KeyRules.h"

class NodeController;
class QLabel;
class QLineEdit;
class QPushButton;
namespace node_signin {
class CaptchaBox;
}

class PurchaseStep : public QWidget
{
    Q_OBJECT
public:
    PurchaseStep(NodeController *controller, node_keys::Flow flow, QWidget *parent = nullptr);

    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *captchaField() const { return m_captcha; }
    node_signin::CaptchaBox *captchaBox() const { return m_captchaBox; }
    QLabel *message() const { return m_message; }
    QPushButton *action() const { return m_action; }
    QWidget *busyLayer() const { return m_busy; }
    QLabel *heldNotice() const { return m_held; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();

    QPointer<NodeController> m_controller;
    node_keys::Flow m_flow;
    QLineEdit *m_password;
    node_signin::CaptchaBox *m_captchaBox;
    QLineEdit *m_captcha;
    QLabel *m_message;
    QPushButton *m_action;
    QLabel *m_held; // a purchase for the node wallet is followed: why the action is off
    QWidget *m_busy;
};

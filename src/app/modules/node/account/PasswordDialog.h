#pragma once
// The one-time password dialog of a new node wallet: the password with its
// copy button, the storing note to tick and "Close", which leaves only once
// the note is ticked and the password copied. Draws the controller's state
// on every update.
#include <QPointer>

#include "ui/dialogs/DialogCard.h"

class NodeController;
class QCheckBox;
class QLabel;
class QPushButton;
namespace ui {
class IconButton;
class TapArea;
} // namespace ui

namespace node_account {

class PasswordDialog : public ui::DialogCard
{
    Q_OBJECT
public:
    explicit PasswordDialog(NodeController *controller, QWidget *parent = nullptr);

    QLabel *password() const { return m_password; }
    ui::IconButton *copyButton() const { return m_copy; }
    ui::TapArea *agreeRow() const { return m_agreeRow; }
    QCheckBox *tick() const { return m_tick; }
    QPushButton *closeButton() const { return m_close; }

private:
    void redraw();

    QPointer<NodeController> m_controller;
    QLabel *m_password;
    ui::IconButton *m_copy;
    ui::TapArea *m_agreeRow;
    QCheckBox *m_tick;
    QPushButton *m_close;
};

} // namespace node_account

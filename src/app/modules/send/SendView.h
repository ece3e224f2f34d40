#pragma once
// The send screen, in the middle of three equal columns: the header with the
// chain's name, the sending wallet, the recipient field with its paste icon,
// the error and warning cards under it, and Next, which opens the amount
// dialog. It also shows the waiting overlay while a send runs.
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class SendController;

namespace ui {
class IconButton;
class OverlayEntry;
class PaintedAnimation;
} // namespace ui

class SendView : public QWidget
{
    Q_OBJECT
public:
    SendView();

    SendController *controller() const { return m_controller; }
    QLineEdit *recipientField() const { return m_field; }
    ui::IconButton *pasteButton() const { return m_paste; }
    QWidget *errorCard() const { return m_errorCard; }
    QWidget *warningCard() const { return m_warningCard; }
    QPushButton *nextButton() const { return m_next; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();
    void openAmountDialog();
    void openWaitingOverlay();

    SendController *m_controller;
    QLineEdit *m_field;
    ui::IconButton *m_paste;
    QWidget *m_errorCard;
    QLabel *m_errorText;
    QWidget *m_warningCard;
    QLabel *m_warningText;
    ui::PaintedAnimation *m_lookupDots;
    QPushButton *m_next;
    QPointer<ui::OverlayEntry> m_amountEntry;
    QPointer<ui::OverlayEntry> m_waitingEntry;
};

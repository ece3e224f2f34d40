#pragma once
// The send screen's amount dialog: the asset picker with its menu, the
// amount being typed, the balance with MAX, the keypad and Next, which
// closes the dialog and opens the confirmation. Redrawn at every update of
// its controller.
#include <QMenu>
#include <QPointer>

#include "ui/dialogs/DialogCard.h"

class QLabel;
class QPushButton;
class SendController;

namespace ui {
class AmountView;
class NumericKeyboard;
} // namespace ui

class SendAmountDialog : public ui::DialogCard
{
    Q_OBJECT
public:
    explicit SendAmountDialog(SendController *controller, QWidget *parent = nullptr);

    QPushButton *assetPicker() const { return m_picker; }
    QLabel *amountText() const { return m_amount; }
    ui::AmountView *balanceView() const { return m_balance; }
    QPushButton *maxButton() const { return m_max; }
    ui::NumericKeyboard *keyboard() const { return m_keyboard; }
    QPushButton *nextButton() const { return m_next; }
    // The asset menu while it is open.
    QMenu *assetMenu() const { return m_menu; }

    void openAssetMenu();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void fitAmount();

    QPointer<SendController> m_controller;
    QPushButton *m_picker;
    QLabel *m_amount;
    QWidget *m_balanceRow;
    ui::AmountView *m_balance = nullptr;
    QString m_balanceShown;
    QPushButton *m_max;
    ui::NumericKeyboard *m_keyboard;
    QPushButton *m_next;
    QPointer<QMenu> m_menu;
    int m_amountPx;
};

#pragma once
// The send-confirmation dialog's body: the amount as given (without trailing
// zeros) as the headline, the sender and recipient, a card with amount,
// network fee and total, and the confirm button. The total is rounded up
// where the amount display cuts it, so it never reads below amount plus fee.
// A token amount is not added to the coin's fee: its total shows the fee
// (rounded up the same way) and "+ " the amount, each with its ticker. The
// back arrow runs `onBack` (closes the dialog when absent); the button runs
// `onConfirm` and closes nothing.
#include <QString>

#include <functional>

#include "ui/dialogs/DialogCard.h"

class QLabel;
class QPushButton;

namespace ui {

class AmountView;

class SendConfirmationView : public DialogCard
{
    Q_OBJECT
public:
    struct Values
    {
        QString amount; // decimal texts
        QString fee;
        QString fromAddress;
        QString toAddress;
        QString ticker;       // after the amount
        QString feeTicker;    // after the fee and the total
        bool sameCoin = true; // the amount is in the fee's coin: one total line
    };

    // Throws BigError when the amount or the fee is not a decimal number.
    SendConfirmationView(const Values &values, std::function<void()> onConfirm, std::function<void()> onBack,
                         QWidget *parent = nullptr);

    static constexpr int kMinHeadlinePx = 12;

    QLabel *headline() const { return m_headline; }
    QPushButton *confirmButton() const { return m_confirm; }
    // The amount views of the card's rows: amount, network fee, then the
    // total (for a token: its fee line and its amount line).
    QList<AmountView *> rowAmounts() const { return m_rows; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeadline();

    QLabel *m_headline;
    QPushButton *m_confirm;
    QList<AmountView *> m_rows;
    int m_headlinePx;
};

} // namespace ui

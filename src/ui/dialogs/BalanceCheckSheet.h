#pragma once
// The confirmation of a write that the wallet's coin balance must cover, 54 %
// of the window's width: the amount as typed in large type (shrunk to one
// line) with its ticker below, the wallet's coin balance, a card with the write's rows (amount, fee and
// whatever else it pays, a total), a warning card in the error colour while
// the balance does not cover what is owed, and the confirm button, enabled
// only while it does. The header's back arrow closes the sheet; the button
// runs `onConfirm` and closes nothing.
//
// The caller decides what "covered" means (the fee alone, or the amount and
// the fee) and writes the rows' texts; the sheet only draws them.
#include <QList>
#include <QString>

#include <functional>

#include "ui/dialogs/DialogCard.h"

class QLabel;
class QPushButton;

namespace ui {

class AmountView;

class BalanceCheckSheet : public DialogCard
{
    Q_OBJECT
public:
    // One line of the card: the label at the start, the amount (drawn by
    // the amount display) and its ticker at the end.
    struct Row
    {
        QString label;
        QString amount; // decimal text
        QString ticker;
        QString name; // objectName of the amount
    };

    struct Values
    {
        QString title;      // the header's
        QString amount;     // the headline, as typed
        QString ticker;     // below the headline
        QString balance;    // the coin balance, exact decimal text (cut, never rounded up, when shown)
        QString coinTicker; // after the balance
        QList<Row> rows;
        bool covered = false;
        QString warning; // shown while not covered
        QString buttonText;

        // objectNames of the sheet and its parts.
        QString sheetName = QStringLiteral("balanceCheckSheet");
        QString headlineName = QStringLiteral("headline");
        QString balanceName = QStringLiteral("balanceRow");
        QString warningName = QStringLiteral("coverWarning");
        QString buttonName = QStringLiteral("confirmButton");
    };

    BalanceCheckSheet(const Values &values, std::function<void()> onConfirm, QWidget *parent = nullptr);

    static constexpr int kMinHeadlinePx = 12;

    QLabel *headline() const { return m_headline; }
    QPushButton *confirmButton() const { return m_confirm; }
    // Null while the balance covers what is owed.
    QWidget *warning() const { return m_warning; }
    AmountView *balance() const { return m_balance; }
    // The amounts of the card's rows, in order.
    QList<AmountView *> rowAmounts() const { return m_rows; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_headline;
    QPushButton *m_confirm;
    QWidget *m_warning = nullptr;
    AmountView *m_balance = nullptr;
    QList<AmountView *> m_rows;
    int m_headlinePx;
};

} // namespace ui

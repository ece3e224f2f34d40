#pragma once
// The bridge's "Deposit" sheet: the amount and token, the wallet's coin
// balance on the home network, a card with the amount and the deposit's
// network fee, a warning when the balance does not cover the fee, and
// "Start Transfer" (enabled only when it does). The back arrow closes the
// sheet; the button runs `onStart` and closes nothing.
#include <QString>

#include <functional>

#include "ui/dialogs/DialogCard.h"

class QLabel;
class QPushButton;

class BridgeDepositSheet : public ui::DialogCard
{
    Q_OBJECT
public:
    struct Values
    {
        QString amount;      // as typed
        QString tokenTicker; // "" when none: "WBRV" is shown
        QString balance;     // whole coins, exact decimal text
        QString fee;         // whole coins, exact decimal text
        QString coinTicker;  // "" when none: "BRV" is shown
        bool enough = false; // the balance covers the fee
    };

    BridgeDepositSheet(const Values &values, std::function<void()> onStart, QWidget *parent = nullptr);

    QPushButton *startButton() const { return m_start; }
    QWidget *warning() const { return m_warning; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_headline;
    QPushButton *m_start;
    QWidget *m_warning = nullptr;
    int m_headlinePx;
};

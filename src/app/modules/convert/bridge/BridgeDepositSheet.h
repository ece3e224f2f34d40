#pragma once
// The bridge's "Deposit" sheet: the shared balance check with the amount and
// token, the wallet's coin balance on the home network, a card with the
// amount, the deposit's network fee, the bridge fee it pays as its value and
// the two together, a warning when the balance does not cover that total,
// and "Start Transfer" (enabled only when it does). The back arrow closes
// the sheet; the button runs `onStart` and closes nothing.
#include <QString>

#include <functional>

#include "ui/dialogs/BalanceCheckSheet.h"

class BridgeDepositSheet : public ui::BalanceCheckSheet
{
    Q_OBJECT
public:
    struct Values
    {
        QString amount;      // as typed
        QString tokenTicker; // "" when none: "WBRV" is shown
        QString balance;     // whole coins, exact decimal text
        QString fee;         // the network fee, whole coins, exact decimal text
        QString bridgeFee;   // the bridge fee the deposit pays, likewise
        QString total;       // the two together
        QString coinTicker;  // "" when none: "BRV" is shown
        bool enough = false; // the balance covers the total
    };

    BridgeDepositSheet(const Values &values, std::function<void()> onStart, QWidget *parent = nullptr);

    QPushButton *startButton() const { return confirmButton(); }
};

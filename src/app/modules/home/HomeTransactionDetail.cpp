// The home screen's transaction rows: the detail dialog, and cancel and
// speed-up of a pending own native-coin send.
#include "app/modules/home/HomeController.h"

// Not built yet: a tap on a transaction row calls this with the row and
// whether the selected wallet sent it.
void HomeController::trXDetailDialog(QWidget *, TransactionModel, TrXType) {}

// Not built yet: the row's "Speed UP" and "Cancel" pills start these.
QCoro::Task<void> HomeController::speedUp(TransactionModel)
{
    co_return;
}

QCoro::Task<void> HomeController::cancel(TransactionModel)
{
    co_return;
}

// The background runs that DBController starts when it is ready and on its
// timers. Each run is one function; they do nothing yet and are filled in
// with the HTTP client and the chain services.
#include "store/DBController.h"

// Token list import: the maker's token list into the token table.
QCoro::Task<void> DBController::updateTokenFromServer()
{
    co_return;
}

// One balance refresh: every wallet's coin and token balances on every chain.
QCoro::Task<void> DBController::balanceRun()
{
    co_return;
}

// One price refresh: USD prices of the coins and the own network's tokens.
QCoro::Task<void> DBController::updateFiat()
{
    co_return;
}

// One transaction-history import from the block explorers.
QCoro::Task<void> DBController::updateTrxData()
{
    co_return;
}

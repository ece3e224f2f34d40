// Onboarding from the home screen: the add-wallet dialog and the chain of
// dialogs behind it (new phrase, verification, name and first PIN, import).
#include "app/modules/home/HomeController.h"

// Not built yet: the "Add Account" card and the no-wallet warning's
// "Add Wallet" button already call this, so the dialogs only need to open
// from here.
void HomeController::addWalletDialog() {}

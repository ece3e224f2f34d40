#pragma once
// The one rule for a figure to be paid (a swap's pay estimate and its
// maximum, a key's price and top-up, a total with its fee): it is shown
// rounded up, never below what will be paid ("1.234542" reads 1.2346), as
// `held_amount` cuts what is held.
#include <QString>

#include "core/common/BigInt.h"

namespace paid_amount {

// `units` of a `decimals`-place asset with exactly `places` decimals, rounded up.
[[nodiscard]] QString roundedUp(const BigInt &units, int decimals, int places = 4);
// A decimal text the same way; zero at `places` for a text that is no number.
[[nodiscard]] QString roundedUp(const QString &decimal, int places = 4);
// The decimal text rounded up where the amount display (`CUtil::amountDisplay`)
// cuts it: at 4 decimals, or at the 4th digit after a run of three or more
// zeros; a text that display shows whole comes back exact. So the figure
// drawn never reads below the amount. "0.00" for a text that is no number.
[[nodiscard]] QString shownAtLeast(const QString &decimal);

} // namespace paid_amount

#pragma once
// The one rule for a balance shown on the convert screen's tabs (swap, bridge
// and stake): a balance is never shown above what is held, so its text is
// rounded down to its places, as the home screen cuts its balance, never half
// up ("9994.99997" reads 9994.9999, not 9995.0000).
#include <QString>

#include "core/common/BigInt.h"

namespace held_amount {

// `decimal` with exactly `places` decimals, rounded down; zero at `places`
// for a text that is no number.
[[nodiscard]] QString roundedDown(const QString &decimal, int places = 4);
// `units` of a `decimals`-place asset the same way.
[[nodiscard]] QString roundedDown(const BigInt &units, int decimals, int places = 4);
// `units` exactly, without trailing zeros ("20", "10.799806281872706108"):
// what MAX puts into an amount field.
[[nodiscard]] QString exactText(const BigInt &units, int decimals);

} // namespace held_amount

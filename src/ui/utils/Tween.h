#pragma once
// Moves a number from where it is to a target with a QVariantAnimation,
// or at once when there is no time to take (tests set lengths to 0).
#include <functional>

class QVariantAnimation;

namespace ui {

// Stops `animation`, then runs it from `from` to `to` over `ms`; with
// `ms` <= 0 or nowhere to go it calls `apply(to)` at once instead and
// returns false. `animation` must already pass its values to `apply`.
bool tweenTo(QVariantAnimation *animation, double from, double to, int ms, const std::function<void(double)> &apply);

} // namespace ui

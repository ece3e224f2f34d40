#pragma once
// Shape checks of values that come from outside (remote lists, explorer
// answers) before they are stored or joined into a URL.
#include <QString>

namespace text_checks {

// One to maxDigits decimal digits, nothing else (no sign, no space).
[[nodiscard]] bool isDigits(const QString &text, int maxDigits);

// 78 digits hold every 256-bit number.
constexpr int kUint256Digits = 78;

} // namespace text_checks

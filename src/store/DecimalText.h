#pragma once
// Exact comparison of two decimal texts ("1.5" and "1.500000000000000000" are
// the same amount), used to match an own token send with the explorer's
// record of it. Texts that are not numbers compare as texts.
#include <QString>

namespace decimal_text {
bool sameValue(const QString &a, const QString &b);
} // namespace decimal_text

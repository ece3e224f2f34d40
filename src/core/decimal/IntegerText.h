#pragma once
// The one reader of integers written as digits, wherever they come from (a
// node, a service, a user). Reading a digit text costs time with the square
// of its length (100,000 digits take most of a second, a million a minute),
// so a text far longer than any amount is refused before it is read.
#include <QStringView>

#include <optional>

#include "core/common/BigInt.h"

namespace integer_text {

// Far beyond every amount (a 256-bit integer has 78 digits) and cheap to
// read (well under a millisecond).
inline constexpr qsizetype kMaxDigits = 4096;

// The value of `digits`: decimal digits, or hex digits when `hex` (no "0x").
// None for an empty text, a character that is no digit, or more than
// kMaxDigits digits (leading zeros count).
[[nodiscard]] std::optional<BigInt> read(QStringView digits, bool hex = false);

} // namespace integer_text

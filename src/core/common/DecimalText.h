#pragma once
// Counts the wallet stores as text (a nonce, a chain id).
#include <QString>

#include <optional>

#include "core/common/BigInt.h"

// `text` as a count written in plain decimal digits, at most 20 of them (what
// a 64-bit count needs), with no sign, space or other mark; none otherwise.
std::optional<BigInt> plainCount(const QString &text);

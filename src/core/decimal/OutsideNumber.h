#pragma once
// The check every number from outside (price API, explorers, token server,
// node answers in decimal) passes before it becomes Big or an integer. The
// readers and fixed-point texts take time and memory with a text's length and
// exponent: an answer such as "1e999999999" would stall the UI thread for
// half a minute and take gigabytes. No value the wallet reads from outside is
// negative, so a sign is refused as well.
#include <QString>
#include <QStringView>

#include <stdexcept>

#include "core/decimal/Big.h"

namespace outside_number {

// Far beyond every amount, price and count the wallet reads (a 256-bit
// integer has 78 digits).
inline constexpr qsizetype kMaxLength = 100;
inline constexpr int kMaxExponent = 100;

class OutOfRange : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// Throws OutOfRange for a text (surrounding spaces aside) longer than
// kMaxLength, with a written decimal exponent beyond +-kMaxExponent, or with a
// minus sign. Says nothing about the rest of the text's form.
void check(QStringView text);

// check(), then Big of the text (BigError type for a text that is no number).
[[nodiscard]] Big toBig(const QString &text);

} // namespace outside_number

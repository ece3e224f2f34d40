/*
 * Checks the length and every character of a digit text before any of it reaches the BigInt
 * constructor, and answers none for a text it refuses.
 */
#include "core/decimal/IntegerText.h"

#include <string>

namespace integer_text {

namespace {
bool isDigit(QChar ch, bool hex)
{
    const char16_t u = ch.unicode();
    if (u >= u'0' && u <= u'9')
        return true;
    return hex && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'));
}
} // namespace

std::optional<BigInt> read(QStringView digits, bool hex)
{
    if (digits.isEmpty() || digits.size() > kMaxDigits)
        return std::nullopt;
    for (const QChar ch : digits) {
        if (!isDigit(ch, hex))
            return std::nullopt;
    }
    // The text constructor reads a leading zero as octal.
    qsizetype first = 0;
    // For example "0010" loses two zeros and is read as ten, while "000" runs to the end and needs
    // its own answer below.
    while (first < digits.size() && digits[first] == u'0')
        ++first;
    if (first == digits.size())
        return BigInt(0);
    return BigInt((hex ? "0x" : "") + digits.mid(first).toLatin1().toStdString());
}

} // namespace integer_text

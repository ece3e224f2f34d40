/*
 * Takes the shortest digits and the exponent from std::to_chars, then sets the decimal point
 * itself to get the plain or the exponent form.
 */
#include "core/utils/DoubleText.h"

#include <charconv>
#include <cmath>
#include <string>

QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");

    // Shortest round-trip digits in scientific form, e.g. "-1.5e+21", "1e-07".
    char buf[64];
    // Without a precision argument to_chars gives the shortest text that reads back the same. It
    // writes no terminator, so the end comes from res.ptr.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);

    const bool negative = sci.front() == '-';
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i) {
        if (sci[i] != '.')
            digits.push_back(sci[i]);
    }
    const int exponent = std::stoi(sci.substr(ePos + 1));
    const int n = static_cast<int>(digits.size());

    std::string out = negative ? "-" : "";
    // `digits` has its point after the first digit, scaled by 10^exponent.
    if (exponent < -6 || exponent > 20) {
        out += digits.front();
        if (n > 1)
            out += '.' + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exponent));
    } else if (exponent < 0) {
        // 0.000021: digits "21", exponent -5, so four zeros follow the point.
        out += "0." + std::string(-exponent - 1, '0') + digits;
    } else if (exponent >= n - 1) {
        // 1200: digits "12", exponent 3, so two zeros are added before ".0".
        out += digits + std::string(exponent - n + 1, '0') + ".0";
    } else {
        out += digits.substr(0, exponent + 1) + '.' + digits.substr(exponent + 1);
    }
    return QString::fromLatin1(out);
}

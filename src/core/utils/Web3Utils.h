#pragma once
// Small stateless helpers of the wallet backend: amount conversion, display
// shortening, dates, and validation of addresses, hashes and passwords.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/common/BigInt.h"

namespace web3_wallet_backend {

class Utils
{
public:
    // Chain units (10^18 per coin) of a decimal amount text, exact and
    // truncated towards zero: "0.1" -> 100000000000000000, "1e-18" -> 1.
    // Throws eth::FormatError: "<text> is not a valid format" for a text that
    // is not a decimal number (e.g. "1,5", "abc"); a text without any digit
    // ("", ".", "-") fails too.
    [[nodiscard]] static BigInt parseEther(const QString &text);

    // A shortened text for display: the first `length` characters, "..." and
    // the last `length`; when the text is too short for that, the first and
    // last 5; "" when even that is impossible (or length is negative).
    [[nodiscard]] static QString shortForm(const QString &text, int length = 5);

    // `time` in local time, formatted with a date pattern in en_US: dd day,
    // MM month number, MMM short and MMMM full month name, yy/yyyy year, hh
    // hour 01-12, HH hour 00-23, mm minutes, ss seconds, a AM/PM, E/EEEE
    // weekday, text in single quotes literal.
    [[nodiscard]] static QString parseTimestamp(const QDateTime &time, const QString &pattern);

    // True when at least 864000 whole seconds (10 days) lie between `time`
    // and `now`; false for a time in the future.
    [[nodiscard]] static bool timeIsPassed(const QDateTime &time, const QDateTime &now = QDateTime::currentDateTime());

    // The local date-time `seconds` after the Unix epoch. Throws
    // std::range_error beyond 8,640,000,000,000,000 ms either way.
    [[nodiscard]] static QDateTime timestampToDateTime(qint64 seconds);

    // The integer in a text, read as CUtil::parseInt reads a text: decimal
    // with an optional sign, hexadecimal after "0x", or a real number
    // truncated towards zero, clamped to 64 bits; 0 for anything else or a
    // non-finite number. Never throws.
    [[nodiscard]] static qint64 parseInt(const QString &text);
};

} // namespace web3_wallet_backend

// True for an account address: surrounding white space ignored, "0x" (lower
// case) or nothing, 40 hex digits, and either one case throughout or the
// EIP-55 checksum. Never throws.
[[nodiscard]] bool addressIsValid(const QString &text);

// True when the text is exactly "0x" and 64 hexadecimal digits.
[[nodiscard]] bool isTransactionHash(const QString &text);

// True for exactly 20 characters, each an ASCII letter, a digit or one of !@#$%^&*.
[[nodiscard]] bool isKeyPassword(const QString &text);

// Bytes of a hex text: a leading "0x" removed, a "0" put in front of an odd
// length, then each pair read as a byte ("0xabc" -> 0a bc). Throws
// eth::FormatError for a pair that is not hexadecimal.
[[nodiscard]] QByteArray hexToBytes(const QString &text);

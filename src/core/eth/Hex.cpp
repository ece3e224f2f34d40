/*
 * Converts bytes and big integers to and from hex text, keeping no state between calls. Both text
 * readers check each character through hexDigit and throw FormatError instead of returning a
 * partial value. The quantity writer and the padded form both build on toBigEndian, so they rely
 * on its output having no leading zero bytes.
 */
#include "core/eth/Hex.h"

#include "core/eth/EthErrors.h"

namespace eth {

namespace {
// Gives -1 for any other character, so callers must test the sign before they shift or combine the
// digit.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

QStringView withoutPrefix(QStringView text)
{
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        return text.mid(2);
    return text;
}
} // namespace

QString toHex(QByteArrayView bytes)
{
    return QStringLiteral("0x") + QString::fromLatin1(bytes.toByteArray().toHex());
}

QByteArray fromHex(QStringView text)
{
    const QStringView digits = withoutPrefix(text);
    if (digits.size() % 2 != 0)
        throw FormatError("hex text of odd length");
    QByteArray out;
    out.reserve(digits.size() / 2);
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const int hi = hexDigit(digits[i]);
        const int lo = hexDigit(digits[i + 1]);
        if (hi < 0 || lo < 0)
            throw FormatError("invalid hex digit");
        out.append(char((hi << 4) | lo));
    }
    return out;
}

QString toQuantity(const BigInt &value)
{
    if (value < 0)
        throw FormatError("negative quantity");
    // toBigEndian gives no bytes for zero, which would leave a bare "0x".
    if (value == 0)
        return QStringLiteral("0x0");
    QString hex = QString::fromLatin1(toBigEndian(value).toHex());
    // Only the first byte's high digit can be zero, so one removal is enough: 10 gives "0a", then
    // "0xa".
    if (hex.startsWith(u'0'))
        hex.remove(0, 1);
    return QStringLiteral("0x") + hex;
}

BigInt fromQuantity(const QString &text)
{
    // A bare "0x" is refused here, while fromHex reads it as no bytes.
    if (text.size() < 3 || !(text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"))))
        throw FormatError("invalid quantity");
    // Reading grows with the square of the length: refuse more than a word.
    if (text.size() > kMaxQuantityLength)
        throw FormatError("quantity too long");
    BigInt v = 0;
    for (qsizetype i = 2; i < text.size(); ++i) {
        const int d = hexDigit(text[i]);
        if (d < 0)
            throw FormatError("invalid quantity");
        v = (v << 4) | d;
    }
    return v;
}

QByteArray toBigEndian(const BigInt &value)
{
    if (value < 0)
        throw FormatError("negative value");
    QByteArray out;
    BigInt v = value;
    while (v > 0) {
        // The lowest byte comes out first, hence the prepend: 256 gives 00, then 01 before it.
        out.prepend(char(static_cast<unsigned>(v & 0xff)));
        v >>= 8;
    }
    return out;
}

BigInt fromBigEndian(QByteArrayView bytes)
{
    BigInt v = 0;
    // Without the cast, a signed char of 0x80 or more would be sign-extended and spoil the higher
    // bits.
    for (char c : bytes)
        v = (v << 8) | static_cast<unsigned char>(c);
    return v;
}

QByteArray toBigEndianPadded(const BigInt &value, int width)
{
    QByteArray raw = toBigEndian(value);
    if (raw.size() > width)
        throw FormatError("value does not fit");
    return QByteArray(width - raw.size(), '\0') + raw;
}

} // namespace eth

/*
 * Converts between address texts and the 20 bytes an Address holds. Texts are judged by
 * isValidText, which parse relies on before decoding, and byte input is held to its exact size by
 * fromBytes, where both routes end.
 */
#include "core/eth/Address.h"

#include <QRegularExpression>

#include "core/crypto/Digest.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"

namespace eth {

namespace {
// The 40 digits with each letter's case set by the EIP-55 rule.
QString checksumCase(const QString &lower40)
{
    const QByteArray hash = crypto::keccak256(lower40.toLatin1()).toHex();
    QString out = lower40;
    for (int i = 0; i < 40; ++i) {
        // toHex writes lower-case digits and letters sort after '8' in ASCII, so this tests
        // whether the hash digit is 8 or more: '7' leaves the letter small, 'c' raises it.
        if (out[i].isLetter() && hash[i] >= '8')
            out[i] = out[i].toUpper();
    }
    return out;
}
} // namespace

Address Address::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() != 20)
        throw FormatError("invalid address");
    Address a;
    std::copy(bytes.begin(), bytes.end(), a.m_bytes.begin());
    return a;
}

bool Address::isValidText(const QString &text) noexcept
{
    // An exception leaving a noexcept function would end the program, so any failure here counts
    // as an invalid text.
    try {
        static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("(0x)?[0-9a-fA-F]{40}")));
        if (!shape.match(text).hasMatch())
            return false;
        if (text == text.toLower() || text == text.toUpper())
            return true;
        const QString digits = text.right(40);
        return checksumCase(digits.toLower()) == digits;
    } catch (...) {
        return false;
    }
}

bool Address::isValidPrefixedText(const QString &text) noexcept
{
    return text.size() == 42 && text.startsWith(QLatin1String("0x")) && isValidText(text.mid(2));
}

Address Address::parse(const QString &text)
{
    if (!isValidText(text))
        throw FormatError("invalid address");
    return fromBytes(fromHex(text.right(40)));
}

std::optional<Address> Address::tryParse(const QString &text) noexcept
{
    try {
        return parse(text);
    } catch (...) {
        return std::nullopt;
    }
}

QString Address::toHex() const
{
    return eth::toHex(bytes());
}

QString Address::toChecksumHex() const
{
    return QStringLiteral("0x") + checksumCase(toHex().mid(2));
}

QByteArray Address::bytes() const
{
    return QByteArray(reinterpret_cast<const char *>(m_bytes.data()), 20);
}

Address addressOfPublicKey(QByteArrayView publicKey)
{
    // Both conditions matter: a 64-byte key whose first byte happens to be 0x04 must keep it.
    if (publicKey.size() == 65 && static_cast<unsigned char>(publicKey[0]) == 0x04)
        publicKey = publicKey.sliced(1);
    if (publicKey.size() != 64)
        throw FormatError("invalid public key");
    // The hash has 32 bytes; skipping 12 leaves the 20 that fromBytes demands.
    return Address::fromBytes(QByteArrayView(crypto::keccak256(publicKey)).sliced(12));
}

} // namespace eth

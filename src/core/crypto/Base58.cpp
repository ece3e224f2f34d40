/*
 * Converts between bytes and Base58 text by treating the bytes as one large big-endian number.
 * Leading zero bytes do not change that number, so they are counted apart and written as leading
 * '1' characters. The checksum forms are built on the plain ones.
 */
#include "core/crypto/Base58.h"

#include <vector>

#include "core/crypto/Digest.h"

namespace crypto {

namespace {
constexpr char kAlphabet[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

int digitValue(QChar c)
{
    for (int i = 0; i < 58; ++i) {
        if (c == QLatin1Char(kAlphabet[i]))
            return i;
    }
    return -1;
}
} // namespace

QString base58Encode(const QByteArray &bytes)
{
    qsizetype zeros = 0;
    while (zeros < bytes.size() && bytes.at(zeros) == 0)
        ++zeros;

    // Base-58 digits, least significant first, by repeated multiply-and-add.
    std::vector<unsigned char> digits;
    // 1.38 is just above log 256 / log 58 (about 1.366), so the digits fit without reallocation.
    digits.reserve(static_cast<size_t>(bytes.size()) * 138 / 100 + 1);
    for (qsizetype i = zeros; i < bytes.size(); ++i) {
        int carry = static_cast<unsigned char>(bytes.at(i));
        // Multiplies the number by 256 and adds the byte. For 01 00 the digits go from [1] to [24,
        // 4], since 256 = 4 * 58 + 24, which reads "5R".
        for (auto &d : digits) {
            carry += 256 * d;
            d = static_cast<unsigned char>(carry % 58);
            carry /= 58;
        }
        while (carry > 0) {
            digits.push_back(static_cast<unsigned char>(carry % 58));
            carry /= 58;
        }
    }

    QString out(zeros, QLatin1Char('1'));
    for (auto it = digits.rbegin(); it != digits.rend(); ++it)
        out.append(QLatin1Char(kAlphabet[*it]));
    return out;
}

std::optional<QByteArray> base58Decode(const QString &text)
{
    qsizetype ones = 0;
    while (ones < text.size() && text.at(ones) == QLatin1Char('1'))
        ++ones;

    std::vector<unsigned char> bytes; // least significant first
    for (qsizetype i = ones; i < text.size(); ++i) {
        int carry = digitValue(text.at(i));
        if (carry < 0)
            return std::nullopt;
        // The reverse step: "5R" gives [4], then 24 + 58 * 4 = 256 leaves [0, 1], which is 01 00.
        for (auto &b : bytes) {
            carry += 58 * b;
            b = static_cast<unsigned char>(carry & 0xFF);
            carry >>= 8;
        }
        while (carry > 0) {
            bytes.push_back(static_cast<unsigned char>(carry & 0xFF));
            carry >>= 8;
        }
    }

    QByteArray out(ones, '\0');
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it)
        out.append(static_cast<char>(*it));
    return out;
}

QString base58CheckEncode(const QByteArray &payload)
{
    return base58Encode(payload + doubleSha256(payload).left(4));
}

std::optional<QByteArray> base58CheckDecode(const QString &text)
{
    const auto raw = base58Decode(text);
    // Exactly 4 bytes is an empty payload with its checksum; fewer cannot hold one.
    if (!raw || raw->size() < 4)
        return std::nullopt;
    const QByteArray payload = raw->left(raw->size() - 4);
    if (doubleSha256(payload).left(4) != raw->right(4))
        return std::nullopt;
    return payload;
}

} // namespace crypto

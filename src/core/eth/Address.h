#pragma once
// A 20-byte account address.
#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace eth {

class Address
{
public:
    Address() = default; // the zero address

    // Exactly 20 bytes, else FormatError.
    [[nodiscard]] static Address fromBytes(QByteArrayView bytes);

    // Reads an address text by the wallet's rules (isValidText), without
    // trimming. Throws FormatError("invalid address") otherwise; the text is
    // not echoed, since users sometimes paste a key into an address field.
    [[nodiscard]] static Address parse(const QString &text);
    [[nodiscard]] static std::optional<Address> tryParse(const QString &text) noexcept;

    // The wallet's one address check: "0x" (exactly, lower-case x) or
    // nothing, then 40 hex digits; the text is all lower-case, all upper-case
    // (prefix included, so only without "0x"), or its letters follow the
    // EIP-55 checksum. Never throws.
    [[nodiscard]] static bool isValidText(const QString &text) noexcept;
    // "0x", then 40 digits that pass isValidText on their own (so upper-case
    // digits pass here): the form that is stored, encoded into calls and
    // joined into URLs as it stands. Never throws.
    [[nodiscard]] static bool isValidPrefixedText(const QString &text) noexcept;

    QString toHex() const;         // "0x" + 40 lower-case hex digits
    QString toChecksumHex() const; // EIP-55 mixed case
    QByteArray bytes() const;

    bool operator==(const Address &other) const = default;

private:
    std::array<unsigned char, 20> m_bytes{};
};

// The address of an uncompressed public key (65 bytes with the 0x04 prefix,
// or the 64 bytes without it): the last 20 bytes of its Keccak-256 hash.
Address addressOfPublicKey(QByteArrayView publicKey);

} // namespace eth

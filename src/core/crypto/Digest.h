#pragma once
// Hashes, HMAC and PBKDF2 over OpenSSL (Keccak through Qt).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace crypto {

QByteArray sha256(const QByteArray &data);
QByteArray doubleSha256(const QByteArray &data);
// RIPEMD-160 of SHA-256 (the BIP-32 key identifier).
QByteArray hash160(const QByteArray &data);
// The Ethereum Keccak-256 (not SHA3-256).
QByteArray keccak256(QByteArrayView data);
QByteArray hmacSha512(const QByteArray &key, const QByteArray &data);

enum class PrfHash { Sha256, Sha512 };
QByteArray pbkdf2(PrfHash hash, const QByteArray &password, const QByteArray &salt, int iterations, int keyLength);

// One byte per UTF-16 code unit: its low 8 bits (unlike toLatin1, which maps
// characters above U+00FF to '?').
QByteArray lowBytes(const QString &text);

// Decodes hexadecimal digits of either case. `ok` is false (and the result
// empty) for an odd count or any other character.
QByteArray fromHexStrict(const QString &hex, bool *ok);

} // namespace crypto

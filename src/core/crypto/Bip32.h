#pragma once
// BIP-32 hierarchical deterministic keys on secp256k1.
#include <QByteArray>
#include <QList>
#include <QString>

// A private extended key. Its key bytes are wiped when it goes.
struct ExtendedKey
{
    QByteArray privateKey; // 32 bytes
    QByteArray chainCode;  // 32 bytes
    quint8 depth = 0;
    quint32 parentFingerprint = 0;
    quint32 childNumber = 0;

    ExtendedKey() = default;
    ExtendedKey(const ExtendedKey &) = default;
    ExtendedKey(ExtendedKey &&) = default;
    ExtendedKey &operator=(const ExtendedKey &) = default;
    ExtendedKey &operator=(ExtendedKey &&) = default;
    ~ExtendedKey();
};

class Bip32
{
public:
    static constexpr quint32 kHardened = 0x80000000u;

    // HMAC-SHA512 keyed with "Bitcoin seed".
    static ExtendedKey masterKey(const QByteArray &seed);
    static ExtendedKey deriveChild(const ExtendedKey &parent, quint32 index);
    static ExtendedKey derivePath(const ExtendedKey &master, const QString &path);

    // "m/44'/60'/0'/0/0" -> child numbers (hardened ones with kHardened set).
    // Parts ending in "'" are hardened; empty parts are skipped.
    // Throws std::invalid_argument with "Path needs to start with 'm' or 'M'"
    // when the path does not start so, and for a part that is not an index.
    static QList<quint32> parsePath(const QString &path);

    // First 4 bytes of RIPEMD160(SHA256(compressed public key)), big-endian.
    static quint32 fingerprint(const QByteArray &privateKey);

    // 111-character Base58Check texts (versions xprv 0488ADE4, xpub 0488B21E).
    static QString serializePrivate(const ExtendedKey &key);
    static QString serializePublic(const ExtendedKey &key);
};

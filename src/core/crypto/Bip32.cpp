/*
 * Derives a tree of private keys from a seed and writes them as text. The master key and each
 * child come from one HMAC-SHA512, whose 64 bytes fromHmac splits into key material on the left
 * and chain code on the right. A path is parsed completely before the first derivation, then
 * followed one child at a time. Public keys are not stored but computed from the private key when
 * needed.
 */
#include "core/crypto/Bip32.h"

#include <QtEndian>

#include <algorithm>
#include <stdexcept>

#include "core/crypto/Base58.h"
#include "core/crypto/Digest.h"
#include "core/crypto/Secp256k1.h"
#include "core/crypto/SecureWipe.h"

namespace {

QByteArray be32(quint32 value)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian(value, out.data());
    return out;
}

// A null `parentKey` means the master key, where the left half is the key itself; otherwise it is
// a tweak added to the parent's key. `i` is the caller's own buffer and is wiped here, so it must
// not be used afterwards.
ExtendedKey fromHmac(QByteArray &i, quint8 depth, quint32 parentFingerprint, quint32 childNumber,
                     const QByteArray *parentKey)
{
    crypto::WipeOnExit wipeI(i);
    ExtendedKey key;
    QByteArray left = i.left(32);
    crypto::WipeOnExit wipeLeft(left);
    if (parentKey) {
        key.privateKey = crypto::privateKeyTweakAdd(*parentKey, left);
    } else {
        if (!crypto::isValidPrivateKey(left))
            throw std::runtime_error("Invalid master key");
        key.privateKey = left;
        // Assignment shares the buffer with `left`, which is wiped on return; detaching gives the
        // key its own bytes.
        key.privateKey.detach();
    }
    key.chainCode = i.mid(32, 32);
    key.depth = depth;
    key.parentFingerprint = parentFingerprint;
    key.childNumber = childNumber;
    return key;
}

QByteArray serialize(const ExtendedKey &key, quint32 version, const QByteArray &keyData)
{
    // Both callers pass 33 bytes of key data, so the result is 4 + 1 + 4 + 4 + 32 + 33 = 78 bytes.
    return be32(version) + QByteArray(1, static_cast<char>(key.depth)) + be32(key.parentFingerprint) + be32(key.childNumber)
           + key.chainCode + keyData;
}

} // namespace

ExtendedKey::~ExtendedKey()
{
    crypto::wipe(privateKey);
    crypto::wipe(chainCode);
}

ExtendedKey Bip32::masterKey(const QByteArray &seed)
{
    QByteArray i = crypto::hmacSha512(QByteArrayLiteral("Bitcoin seed"), seed);
    return fromHmac(i, 0, 0, 0, nullptr);
}

ExtendedKey Bip32::deriveChild(const ExtendedKey &parent, quint32 index)
{
    // The depth is a single byte, and 255 + 1 would wrap to 0, the depth of a master key.
    if (parent.depth == 255)
        throw std::runtime_error("Key depth limit reached");
    QByteArray data;
    crypto::WipeOnExit wipeData(data);
    // A hardened child hashes the private key, so it cannot be derived from public data. The zero
    // byte brings it to 33 bytes, the length of a compressed public key.
    if (index & kHardened)
        data = QByteArray(1, '\0') + parent.privateKey;
    else
        data = crypto::publicKeyOf(parent.privateKey, true);
    data += be32(index);
    QByteArray i = crypto::hmacSha512(parent.chainCode, data);
    return fromHmac(i, static_cast<quint8>(parent.depth + 1), fingerprint(parent.privateKey), index, &parent.privateKey);
}

ExtendedKey Bip32::derivePath(const ExtendedKey &master, const QString &path)
{
    ExtendedKey key = master;
    // The path "m" has no indexes and returns a copy of the master.
    for (const quint32 index : parsePath(path))
        key = deriveChild(key, index);
    return key;
}

QList<quint32> Bip32::parsePath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('m')) && !path.startsWith(QLatin1Char('M')))
        throw std::invalid_argument("Path needs to start with 'm' or 'M'");
    QList<quint32> indexes;
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.first().size() != 1) // "m44'/..." must not lose its first index
        throw std::invalid_argument("Invalid path index");
    for (qsizetype n = 1; n < parts.size(); ++n) {
        QString part = parts.at(n);
        if (part.isEmpty())
            continue;
        const bool hardened = part.endsWith(QLatin1Char('\''));
        if (hardened)
            part.chop(1);
        // toUInt also accepts a plus sign and surrounding spaces, so "+5" would pass without this
        // test.
        const bool digitsOnly = !part.isEmpty()
                                && std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        bool ok = false;
        const uint value = part.toUInt(&ok, 10);
        if (!digitsOnly || !ok || value >= kHardened)
            throw std::invalid_argument("Invalid path index");
        // 44' becomes 0x8000002C. The limit above keeps the top bit free for this mark.
        indexes.append(hardened ? (value | kHardened) : value);
    }
    return indexes;
}

quint32 Bip32::fingerprint(const QByteArray &privateKey)
{
    return qFromBigEndian<quint32>(crypto::hash160(crypto::publicKeyOf(privateKey, true)).constData());
}

QString Bip32::serializePrivate(const ExtendedKey &key)
{
    QByteArray payload = serialize(key, 0x0488ADE4u, QByteArray(1, '\0') + key.privateKey);
    crypto::WipeOnExit wipePayload(payload);
    return crypto::base58CheckEncode(payload);
}

QString Bip32::serializePublic(const ExtendedKey &key)
{
    return crypto::base58CheckEncode(serialize(key, 0x0488B21Eu, crypto::publicKeyOf(key.privateKey, true)));
}

#pragma once
// The few secp256k1 operations key derivation needs, over libsecp256k1.
#include <QByteArray>

struct secp256k1_context_struct;

namespace crypto {

// One randomised context for the process (safe to share across threads for
// these read-only uses).
const secp256k1_context_struct *secpContext();

[[nodiscard]] bool isValidPrivateKey(const QByteArray &privateKey);
// 33-byte compressed or 65-byte uncompressed public key of a 32-byte private key.
QByteArray publicKeyOf(const QByteArray &privateKey, bool compressed);
// (privateKey + tweak) mod n; throws when the tweak or the result is invalid.
QByteArray privateKeyTweakAdd(const QByteArray &privateKey, const QByteArray &tweak);

} // namespace crypto

#pragma once
// Base58 with the Bitcoin alphabet, and Base58Check (payload followed by the
// first 4 bytes of its double SHA-256).
#include <QByteArray>
#include <QString>

#include <optional>

namespace crypto {

QString base58Encode(const QByteArray &bytes);
[[nodiscard]] std::optional<QByteArray> base58Decode(const QString &text);

QString base58CheckEncode(const QByteArray &payload);
// The payload, or nullopt for bad characters or a checksum mismatch.
[[nodiscard]] std::optional<QByteArray> base58CheckDecode(const QString &text);

} // namespace crypto

#pragma once
// A signed transaction of the wallet's own as it is sent, remembered and sent
// again: its raw bytes and what they say. Bytes read back from a store are
// read as strictly as outside data.
#include <QByteArray>
#include <QString>

#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/Address.h"

namespace eth {

struct SignedTransaction
{
    QString hash; // its own: the Keccak-256 of `raw`, lower case
    BigInt nonce;
    Address from;
    BigInt chainId;
    QByteArray raw; // the signed legacy transaction, as "eth_sendRawTransaction" takes it

    // `raw` as it is stored: "0x" and lower-case hex.
    QString rawText() const;
};

// The most signed bytes a node takes (a transaction of 128 KiB), and their
// stored text.
inline constexpr qsizetype kMaxSignedBytes = 128 * 1024;
inline constexpr qsizetype kMaxSignedText = 2 + 2 * kMaxSignedBytes;

// What signed bytes say: nothing when they are too long or not a signed
// legacy transaction.
[[nodiscard]] std::optional<SignedTransaction> signedTransactionOf(const QByteArray &raw);

// True for a text that may be stored signed bytes (rawText): "0x" and an
// even count of hex digits, at most kMaxSignedText characters. Its shape
// only: what the bytes say is read once, when they are to be sent again.
[[nodiscard]] bool isSignedBytesText(const QString &text);

// The stored text of a transaction's signed bytes (rawText), read back for
// the transaction `hash`: nothing unless it is at most kMaxSignedText
// characters of hex that decode as a signed legacy transaction whose own hash
// is `hash` (of either case).
[[nodiscard]] std::optional<SignedTransaction> signedTransactionFromText(const QString &text, const QString &hash);

} // namespace eth

/*
 * Turns signed bytes, or their stored hex text, into a SignedTransaction, and gives nothing for
 * input that fails a check. Text is decoded to bytes and then takes the same path as raw bytes, so
 * nonce, sender, chain id and hash are derived from the bytes themselves.
 */
#include "core/eth/SignedTransaction.h"

#include <algorithm>

#include "core/crypto/Digest.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"
#include "core/eth/LegacyTransaction.h"

namespace eth {

QString SignedTransaction::rawText() const
{
    return toHex(raw);
}

std::optional<SignedTransaction> signedTransactionOf(const QByteArray &raw)
{
    // The size is checked first, so oversized input is neither decoded nor hashed.
    if (raw.isEmpty() || raw.size() > kMaxSignedBytes)
        return std::nullopt;
    try {
        const DecodedLegacyTransaction decoded = decodeLegacyTransaction(raw);
        return SignedTransaction{toHex(crypto::keccak256(raw)), decoded.tx.nonce, decoded.sender, decoded.chainId, raw};
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool isSignedBytesText(const QString &text)
{
    if (text.size() > kMaxSignedText || text.size() < 4 || text.size() % 2 != 0 || !text.startsWith(QLatin1String("0x")))
        return false;
    // Explicit ASCII ranges are used because QChar::isDigit would also accept digits of other
    // scripts.
    return std::all_of(text.cbegin() + 2, text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

std::optional<SignedTransaction> signedTransactionFromText(const QString &text, const QString &hash)
{
    if (text.size() > kMaxSignedText || !text.startsWith(QLatin1String("0x")))
        return std::nullopt;
    QByteArray raw;
    try {
        raw = fromHex(text);
    } catch (const FormatError &) {
        return std::nullopt;
    }
    std::optional<SignedTransaction> tx = signedTransactionOf(raw);
    // The hash was computed from the decoded bytes, so a text stored under another transaction's
    // hash yields nothing.
    if (!tx || tx->hash.compare(hash, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return tx;
}

} // namespace eth

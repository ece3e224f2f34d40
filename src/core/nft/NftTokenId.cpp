/*
 * Turns decimal text into a 256-bit token id or throws, checking the form first and the range
 * second.
 */
#include "core/nft/NftTokenId.h"

#include <algorithm>

#include "core/eth/EthErrors.h"

namespace nft_token_id {

BigInt parse(const QString &text)
{
    // 2^256-1 has 78 digits, so longer text is refused before any conversion, even if only leading
    // zeros lengthen it.
    const bool digits = !text.isEmpty() && text.size() <= 78
                        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits)
        throw eth::FormatError(QStringLiteral("%1 is not a token id").arg(text.left(80)).toStdString());
    BigInt value(text.toStdString());
    if (value > (BigInt(1) << 256) - 1)
        throw eth::FormatError("the token id is out of range");
    return value;
}

} // namespace nft_token_id

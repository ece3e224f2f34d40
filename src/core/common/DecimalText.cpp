/*
 * Checks length and characters before BigInt parses, so the parser sees only 1 to 20 ASCII digits.
 */
#include "core/common/DecimalText.h"

#include <algorithm>

std::optional<BigInt> plainCount(const QString &text)
{
    if (text.isEmpty() || text.size() > 20
        || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    return BigInt(text.toStdString());
}

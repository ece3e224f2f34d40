#include "store/TextChecks.h"

#include "core/eth/Address.h"

namespace text_checks {

bool isHexAddress(const QString &text)
{
    return eth::Address::isValidPrefixedText(text);
}

bool isDigits(const QString &text, int maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace text_checks

/*
 * Checks the length first, then compares with ASCII digits, so other scripts' digits fail.
 */
#include "store/TextChecks.h"

namespace text_checks {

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

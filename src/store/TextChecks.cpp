#include "store/TextChecks.h"

#include <QRegularExpression>

namespace text_checks {

bool isHexAddress(const QString &text)
{
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("0x[0-9a-fA-F]{40}")));
    return shape.match(text).hasMatch();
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

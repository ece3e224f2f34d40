#include "core/common/OutsideText.h"

namespace outside_text {

QString bounded(const QString &text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    qsizetype cut = max;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut; // never half a character
    return text.left(cut) + QStringLiteral(" \u2026 (cut: %1 characters in all)").arg(text.size());
}

} // namespace outside_text

#include "core/common/OutsideText.h"

#include <algorithm>
#include <cstring>

namespace outside_text {

namespace {
// The length of `text` cut at `max` characters, never inside a pair of
// surrogates.
qsizetype cutAt(QStringView text, qsizetype max)
{
    qsizetype cut = max;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return cut;
}
} // namespace

QString bounded(const QString &text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    return text.left(cutAt(text, max)) + QStringLiteral(" \u2026 (cut: %1 characters in all)").arg(text.size());
}

QString boundedUtf8(const char *text, qsizetype max)
{
    const size_t length = std::strlen(text);
    // UTF-8 takes at most 4 bytes a character.
    const size_t readable = std::min(length, size_t(max) * 4);
    const QString read = QString::fromUtf8(text, qsizetype(readable));
    if (readable == length)
        return bounded(read, max);
    return read.left(cutAt(read, max)) + QStringLiteral(" \u2026 (cut: %1 bytes in all)").arg(length);
}

QString excerpt(QStringView text)
{
    if (text.size() <= kMaxQuote)
        return text.toString();
    return text.left(cutAt(text, kMaxQuote)).toString() + QStringLiteral("\u2026 (%1 characters)").arg(text.size());
}

} // namespace outside_text

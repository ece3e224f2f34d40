/*
 * Shortens long texts such as hashes for display: "abcdefghijkl" becomes "abcde...hijkl".
 */
#include "ui/theme/ThemeUtils.h"

#include "core/common/Log.h"

namespace brevane_theme {

QString Utils::shortForm(const QString &text)
{
    if (text.size() < 5) {
        // The log gets the length, not the text itself.
        Log::write(QStringLiteral("Short Hash Error == text of %1 characters is too short to shorten").arg(text.size()));
        return {};
    }
    return text.left(5) + QStringLiteral("...") + text.right(5);
}

} // namespace brevane_theme

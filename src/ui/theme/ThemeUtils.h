#pragma once
#include <QString>

namespace brevane_theme {

struct Utils
{
    // First 5 characters, "...", last 5 (the parts overlap for texts of 5 to
    // 9 characters). A text of fewer than 5 characters gives "" and a log line.
    static QString shortForm(const QString &text);
};

} // namespace brevane_theme

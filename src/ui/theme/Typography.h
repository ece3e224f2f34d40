#pragma once
// Text styles of the theme: the Material 2018 type scale in logical pixels,
// one font family for every role.
#include <QColor>
#include <QFont>
#include <QStringList>

#include <array>

namespace brevane_theme {

// The family the theme asks for first, and the fallback that has the glyphs
// it lacks. Both ship with the operating system's font packages.
inline const QString kFontFamily = QStringLiteral("Manrope");
inline const QString kFallbackFontFamily = QStringLiteral("DejaVu Sans");

enum class TextRole {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};
inline constexpr int kTextRoleCount = 15;

struct TextStyle
{
    int pixelSize = 14;
    int weight = 400;        // CSS-like weight, 100..900
    qreal letterSpacing = 0; // logical pixels
    QColor color = Qt::white;
    bool italic = false;

    QFont font() const;
    TextStyle withColor(const QColor &c) const
    {
        TextStyle s = *this;
        s.color = c;
        return s;
    }
    TextStyle withWeight(int w) const
    {
        TextStyle s = *this;
        s.weight = w;
        return s;
    }
    TextStyle withSize(int px) const
    {
        TextStyle s = *this;
        s.pixelSize = px;
        return s;
    }
    TextStyle withLetterSpacing(qreal ls) const
    {
        TextStyle s = *this;
        s.letterSpacing = ls;
        return s;
    }
    bool operator==(const TextStyle &) const = default;
};

struct TextTheme
{
    std::array<TextStyle, kTextRoleCount> roles;
    const TextStyle &operator[](TextRole role) const { return roles[static_cast<int>(role)]; }
};

// The 2018 scale with every role in `color`.
TextTheme typography2018(const QColor &color);

const TextTheme &whiteTextTheme();
const TextTheme &blackTextTheme();
const TextTheme &darkPrimaryTextTheme();

} // namespace brevane_theme

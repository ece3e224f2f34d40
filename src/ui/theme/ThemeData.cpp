/*
 * Assembles the application's theme from the colour and text tables, as statics built on first
 * use, and picks a text button's label style for its state. darkThemeData() reaches the other
 * tables by calling their functions, which settles the order of construction.
 */
#include "ui/theme/ThemeData.h"

namespace brevane_theme {

TextStyle TextButtonTheme::labelStyle(ButtonState state) const
{
    const QColor grey = QColor::fromRgba(0xFF888787);
    // The base is 10 px, weight 400, spacing 1.5 in the primary colour; each branch replaces that
    // spacing with 0.1. A hovered label turns grey at weight 500, a disabled one grey at 400.
    const TextStyle &label = darkPrimaryTextTheme()[TextRole::labelSmall];
    if (state.disabled)
        return label.withColor(grey).withLetterSpacing(0.1);
    if (state.hovered || state.pressed)
        return label.withColor(grey).withWeight(500).withLetterSpacing(0.1);
    return label.withLetterSpacing(0.1);
}

const AppBarTheme &darkAppBarTheme()
{
    static const AppBarTheme theme{
        QColor::fromRgba(0xFF0D0D0D), Qt::white, 0, false, 0, Qt::white, lightColorScheme().shadow, QPointF(0.6, 0.6), 1, 20,
    };
    return theme;
}

const CardTheme &darkCardTheme()
{
    static const CardTheme theme{
        QColor::fromRgba(0xFF1E1F1E), QColor::fromRgba(0xFF38383A), QColor::fromRgba(0xFFFF7425), 1, 10, 4,
    };
    return theme;
}

const TextButtonTheme &darkTextButtonThemeData()
{
    static const TextButtonTheme theme;
    return theme;
}

const ThemeData &darkThemeData()
{
    static const ThemeData theme{
        darkColorScheme(), QColor::fromRgba(0xFF0D0D0D), whiteTextTheme(), darkPrimaryTextTheme(), darkAppBarTheme(),
        darkCardTheme(),   darkTextButtonThemeData(),
    };
    return theme;
}

} // namespace brevane_theme

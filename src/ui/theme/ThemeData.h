#pragma once
// The one theme of the application (dark, Material 2 look).
#include <QColor>
#include <QPointF>

#include "ui/theme/ColorScheme.h"
#include "ui/theme/Typography.h"

namespace brevane_theme {

struct AppBarTheme
{
    QColor background;
    QColor foreground;
    qreal elevation = 0;
    bool centerTitle = false;
    int titleSpacing = 0;
    QColor iconColor;
    QColor iconShadowColor;
    QPointF iconShadowOffset;
    qreal iconShadowBlur = 0;
    int actionsIconSize = 20;
};

struct CardTheme
{
    QColor color;
    QColor shadowColor;
    QColor surfaceTint;
    qreal elevation = 1;
    int margin = 10;
    int radius = 4;
};

struct ButtonState
{
    bool disabled = false;
    bool hovered = false;
    bool pressed = false;
};

struct TextButtonTheme
{
    // The label's style for a state; disabled wins over hovered, hovered over
    // pressed.
    TextStyle labelStyle(ButtonState state) const;
};

struct ThemeData
{
    ColorScheme colorScheme;
    QColor scaffoldBackground;
    TextTheme textTheme;
    TextTheme primaryTextTheme;
    AppBarTheme appBarTheme;
    CardTheme cardTheme;
    TextButtonTheme textButtonTheme;

    const TextStyle &text(TextRole role) const { return textTheme[role]; }
};

const ThemeData &darkThemeData();
const AppBarTheme &darkAppBarTheme();
const CardTheme &darkCardTheme();
const TextButtonTheme &darkTextButtonThemeData();

// What every element reads its colours and styles from.
inline const ThemeData &theme()
{
    return darkThemeData();
}

} // namespace brevane_theme

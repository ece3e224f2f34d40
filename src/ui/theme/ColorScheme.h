#pragma once
// Colour schemes of the wallet. Only the dark one is used by screens; the
// light one exists for the app bar's shadow colour.
#include <QColor>

namespace brevane_theme {

struct ColorScheme
{
    bool dark = true;
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    QColor background;
    QColor onBackground;
    QColor outline;
    QColor shadow;
};

const ColorScheme &darkColorScheme();
const ColorScheme &lightColorScheme();

} // namespace brevane_theme

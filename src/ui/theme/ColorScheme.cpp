/*
 * Builds the dark and light colour tables that the rest of the theme copies or reads, each as a
 * function-local static made on the first call and shared by reference until the program ends.
 */
#include "ui/theme/ColorScheme.h"

namespace brevane_theme {

const ColorScheme &darkColorScheme()
{
    // Values are matched to the struct's fields by position, so inserting or swapping a field in
    // ColorScheme can shift the colours unnoticed. Each number is 0xAARRGGBB: 0xFFFF7425 is alpha
    // FF, red FF, green 74, blue 25.
    static const ColorScheme scheme{
        true,
        QColor::fromRgba(0xFFFF7425),
        QColor::fromRgba(0xFFFFFFFF), // primary, onPrimary
        QColor::fromRgba(0xFFBD9208),
        QColor::fromRgba(0xFFFFFFFF), // secondary, onSecondary
        QColor::fromRgba(0xFFD83F5A),
        QColor::fromRgba(0xFFFFFFFF), // error, onError
        QColor::fromRgba(0xFF1E1F1E),
        QColor::fromRgba(0xFF888787), // surface, onSurface
        QColor::fromRgba(0xFF0D0D0D),
        QColor::fromRgba(0xFFFFFFFF), // background, onBackground
        QColor::fromRgba(0xFF0D0D0D),
        QColor::fromRgba(0xFF38383A), // outline, shadow
    };
    return scheme;
}

const ColorScheme &lightColorScheme()
{
    static const ColorScheme scheme{
        false,
        QColor::fromRgba(0xFFFF7425),
        QColor::fromRgba(0xFFF0EFF4),
        QColor::fromRgba(0xFFBD9208),
        QColor::fromRgba(0xFFF0EFF4),
        QColor::fromRgba(0xFFD83F5A),
        QColor::fromRgba(0xFFF0EFF4),
        QColor::fromRgba(0xFFFFFFFF),
        QColor::fromRgba(0xFF949694),
        QColor::fromRgba(0xFFFFFFFF),
        QColor::fromRgba(0xFF0D0D0D),
        QColor::fromRgba(0xFFF0EFF4),
        QColor::fromRgba(0xFFF0EFF4),
    };
    return scheme;
}

} // namespace brevane_theme

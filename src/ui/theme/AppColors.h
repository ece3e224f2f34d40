#pragma once
// Named status colours that screens use directly, outside the theme's roles.
#include <QColor>

struct AppColors
{
    static inline const QColor red = QColor::fromRgba(0xFFF6465D);
    static inline const QColor red2 = QColor::fromRgba(0xFFFF0036);
    static inline const QColor green = QColor::fromRgba(0xFF0ECB81);
    static inline const QColor green1 = QColor::fromRgba(0xFF28F075);
    static inline const QColor blue = QColor::fromRgba(0xFF3B82F6);
    static inline const QColor appGolden = QColor::fromRgba(0xFFBD9208);
    static inline const QColor appWhite = QColor::fromRgba(0xFFFFFFFF);
};

#pragma once
// Size units of every screen: %w is 1 % of the window's shorter side, %h 1 %
// of its longer side and sp a third of %w (6, 10 and 2 px at 1000 x 600).
// The overlay host records the window's size at every resize. Fonts are
// always given in pixels.
#include <QSize>
#include <QtGlobal>

namespace ui {

class Sizes
{
public:
    static void record(QSize windowSize);
    static QSize recorded();

    static qreal w(qreal n = 1); // n %w
    static qreal h(qreal n = 1); // n %h
    static qreal sp(qreal n = 1);
    // Rounded to whole pixels, for layouts.
    static int wPx(qreal n) { return qRound(w(n)); }
    static int hPx(qreal n) { return qRound(h(n)); }
    static int spPx(qreal n) { return qRound(sp(n)); }
};

} // namespace ui

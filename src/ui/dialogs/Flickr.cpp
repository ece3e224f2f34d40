/*
 * Draws two dots that trade places in a loop. Each paint passes the current clock value to dots()
 * and draws the entries marked as shown, in array order. Positions depend only on the clock value
 * and the size, so holding the clock with setClock gives a repeatable frame.
 */
#include "ui/dialogs/Flickr.h"

#include <QEasingCurve>
#include <QPainter>

#include <algorithm>

#include "ui/assets/ShownClock.h"
#include "ui/theme/ThemeData.h"

namespace ui {

namespace {
// Returned by reference so that setCycleMs can write to it; each constructor reads it once.
int &cycle()
{
    static int ms = 2000;
    return ms;
}

const QEasingCurve &easeCurve()
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve;
}

qreal interval(qreal t, qreal a, qreal b)
{
    // Maps t from a..b to 0..1, clamped outside, then eases it; a must differ from b. In 0.5..1.0,
    // t = 0.75 gives ease(0.5).
    return Flickr::ease(std::clamp((t - a) / (b - a), 0.0, 1.0));
}
} // namespace

Flickr::Flickr(qreal size, QWidget *parent) : QWidget(parent), m_size(size), m_clock(new ShownClock(this, cycle(), true))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

void Flickr::setCycleMs(int ms)
{
    // Zero and negative lengths become 1 ms.
    cycle() = std::max(1, ms);
}

int Flickr::cycleMs()
{
    return cycle();
}

qreal Flickr::ease(qreal x)
{
    return easeCurve().valueForProgress(std::clamp(x, 0.0, 1.0));
}

std::array<Flickr::Dot, 4> Flickr::dots(qreal t, qreal size)
{
    // With size 40, q is 10: the primary dot moves from -10 to 10 by t = 0.5 while the other goes
    // the opposite way. The second pair starts at those end points, so nothing jumps, but its
    // order is reversed, which puts the primary dot on top for the way back.
    const qreal q = size / 4;
    const qreal first = interval(t, 0.0, 0.5);
    const qreal second = interval(t, 0.5, 1.0);
    return {{
        {true, -q + 2 * q * first, t <= 0.5},
        {false, q - 2 * q * first, t <= 0.5},
        {false, -q + 2 * q * second, t >= 0.5},
        {true, q - 2 * q * second, t >= 0.5},
    }};
}

qreal Flickr::clock() const
{
    return m_clock->value();
}

bool Flickr::isRunning() const
{
    return m_clock->isRunning();
}

void Flickr::setClock(qreal t)
{
    m_clock->hold(t);
}

QSize Flickr::sizeHint() const
{
    // Rounded up because the dots reach size / 2 from the centre: 10.5 needs 11 pixels.
    const int side = qCeil(m_size);
    return {side, side};
}

void Flickr::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const auto &scheme = brevane_theme::theme().colorScheme;
    const QPointF centre = QRectF(rect()).center();
    const qreal r = m_size / 4; // diameter size / 2
    for (const Dot &dot : dots(clock(), m_size)) {
        if (!dot.shown)
            continue;
        p.setBrush(dot.primary ? scheme.primary : scheme.onBackground);
        p.drawEllipse(centre + QPointF(dot.x, 0), r, r);
    }
}

} // namespace ui

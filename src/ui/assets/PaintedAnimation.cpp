/*
 * Paints small looping or one-shot animations by computing each frame from a single progress value
 * between 0 and 1. The widget owns a ShownClock, which advances that value while the widget is
 * shown and asks for a repaint; paintEvent then picks a paint function by the animation's name and
 * hands it the value. The paint functions keep no state between frames, so a given progress gives
 * the same picture for the same box and theme. Their measures are fractions of the box, and
 * colours are read from the theme at paint time.
 */
#include "ui/assets/PaintedAnimation.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "ui/assets/ShownClock.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/ThemeData.h"

namespace ui {

namespace {
// One value shared by all animations. Keeping it as a function-local static means it is built on
// first use, whatever the order in which other statics are initialised.
std::optional<int> &cycleOverride()
{
    static std::optional<int> ms;
    return ms;
}

int ownCycleMs(const QString &name)
{
    if (name == QLatin1String("transaction_done"))
        return 1200;
    if (name == QLatin1String("no_data"))
        return 2000;
    if (name == QLatin1String("on_transaction"))
        return 1500;
    // Covers "loading", "error", "wave_dot" and unknown names.
    return 1200;
}

void paintLoading(QPainter &p, QRectF box, qreal t)
{
    const qreal side = std::min(box.width(), box.height());
    // The arc's box is 0.8 of the side. The pen adds 0.04 of the side beyond it, so the round
    // stroke stays inside the widget.
    const QRectF r(box.center() - QPointF(side, side) * 0.4, QSizeF(side, side) * 0.8);
    QPen pen(brevane_theme::theme().colorScheme.primary, side * 0.08, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign turns
    // the arc clockwise: t = 0.25 starts it at -90 degrees. A full turn per cycle makes t = 1
    // match t = 0, so the loop shows no jump.
    p.drawArc(r, qRound(-t * 360 * 16), 270 * 16);
}

void paintNoData(QPainter &p, QRectF box, qreal t)
{
    const qreal side = std::min(box.width(), box.height());
    const QPointF c = box.center();
    const QColor grey = brevane_theme::theme().colorScheme.onSurface;
    QPen pen(grey, side * 0.05, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Tray.
    QPainterPath tray;
    tray.moveTo(c + QPointF(-side * 0.35, side * 0.05));
    tray.lineTo(c + QPointF(-side * 0.2, side * 0.05));
    tray.lineTo(c + QPointF(-side * 0.12, side * 0.15));
    tray.lineTo(c + QPointF(side * 0.12, side * 0.15));
    tray.lineTo(c + QPointF(side * 0.2, side * 0.05));
    tray.lineTo(c + QPointF(side * 0.35, side * 0.05));
    tray.lineTo(c + QPointF(side * 0.35, side * 0.32));
    tray.lineTo(c + QPointF(-side * 0.35, side * 0.32));
    tray.closeSubpath();
    p.drawPath(tray);
    // A dot floating above it.
    const qreal lift = std::sin(t * 2 * M_PI) * side * 0.06;
    p.setPen(Qt::NoPen);
    p.setBrush(brevane_theme::theme().colorScheme.primary);
    p.drawEllipse(c + QPointF(0, -side * 0.2 + lift), side * 0.07, side * 0.07);
}

void paintOnTransaction(QPainter &p, QRectF box, qreal t)
{
    const qreal side = std::min(box.width(), box.height());
    const QPointF c = box.center();
    const QColor primary = brevane_theme::theme().colorScheme.primary;
    for (int i = 0; i < 3; ++i) {
        // The rings run a third of a cycle apart, and fmod sends each back to the centre when it
        // is done. At t = 0.5 the phases are 0.5, 0.83 and 0.17, giving radii of about 0.285,
        // 0.395 and 0.175 of the side. A ring has faded to nothing when it wraps, which hides the
        // jump.
        const qreal phase = std::fmod(t + i / 3.0, 1.0);
        QColor ring = primary;
        ring.setAlphaF(1.0 - phase);
        p.setPen(QPen(ring, side * 0.03));
        p.setBrush(Qt::NoBrush);
        const qreal r = side * (0.12 + 0.33 * phase);
        p.drawEllipse(c, r, r);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(primary);
    p.drawEllipse(c, side * 0.1, side * 0.1);
}

void paintTransactionDone(QPainter &p, QRectF box, qreal t)
{
    const qreal side = std::min(box.width(), box.height());
    const QPointF c = box.center();
    // The circle grows during the first 0.4 of the cycle, the tick is drawn from 0.4 to 0.9, and
    // the rest holds the finished picture.
    const qreal grow = std::min(1.0, t / 0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::green);
    p.drawEllipse(c, side * 0.42 * grow, side * 0.42 * grow);
    const qreal tick = std::clamp((t - 0.4) / 0.5, 0.0, 1.0);
    if (tick <= 0)
        return;
    const QPointF a = c + QPointF(-side * 0.18, 0);
    const QPointF b = c + QPointF(-side * 0.05, side * 0.13);
    const QPointF e = c + QPointF(side * 0.2, -side * 0.14);
    QPainterPath path(a);
    // The short stroke is about a third of the tick's length, so a 0.35 share keeps the drawing
    // speed nearly even. At t = 0.5, tick is 0.2 and 57% of the short stroke is drawn; at t =
    // 0.65, tick is 0.5 and the long stroke is 23% done.
    const qreal firstShare = 0.35;
    if (tick < firstShare) {
        path.lineTo(a + (b - a) * (tick / firstShare));
    } else {
        path.lineTo(b);
        path.lineTo(b + (e - b) * ((tick - firstShare) / (1 - firstShare)));
    }
    p.setPen(QPen(Qt::white, side * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the green brush would also fill the area between the two strokes.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void paintError(QPainter &p, QRectF box, qreal t)
{
    const qreal side = std::min(box.width(), box.height());
    const QPointF c = box.center();
    const qreal grow = std::min(1.0, t / 0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(brevane_theme::theme().colorScheme.error);
    p.drawEllipse(c, side * 0.42 * grow, side * 0.42 * grow);
    const qreal cross = std::clamp((t - 0.4) / 0.5, 0.0, 1.0);
    if (cross <= 0)
        return;
    // Two strokes drawn one after the other.
    const qreal arm = side * 0.15;
    p.setPen(QPen(Qt::white, side * 0.07, Qt::SolidLine, Qt::RoundCap));
    // Each stroke takes half of the cross phase: at t = 0.65 cross is 0.5, so the first is
    // complete and the second is about to start.
    const qreal first = std::min(1.0, cross * 2);
    p.drawLine(c + QPointF(-arm, -arm), c + QPointF(-arm, -arm) + QPointF(2 * arm, 2 * arm) * first);
    if (cross > 0.5) {
        const qreal second = (cross - 0.5) * 2;
        p.drawLine(c + QPointF(arm, -arm), c + QPointF(arm, -arm) + QPointF(-2 * arm, 2 * arm) * second);
    }
}

void paintWaveDot(QPainter &p, QRectF box, qreal t)
{
    // The three dots span 7.6 radii, at most 0.95 of the width. At full lift the top of a dot just
    // touches the upper edge: half the height less a quarter for the lift and up to a quarter for
    // the radius.
    const qreal r = std::min(box.width() / 8, box.height() / 4);
    p.setPen(Qt::NoPen);
    p.setBrush(brevane_theme::theme().colorScheme.onBackground);
    for (int i = 0; i < 3; ++i) {
        // Each dot trails the one before by 0.15 of a cycle; adding 1 keeps the fmod argument from
        // going negative. At t = 0.25 the first dot is at its peak, the second at 59% of it, and
        // the third, at phase 0.95, rests.
        const qreal phase = std::fmod(t + 1.0 - i * 0.15, 1.0);
        const qreal lift = phase < 0.5 ? std::sin(phase * 2 * M_PI) * box.height() * 0.25 : 0;
        p.drawEllipse(QPointF(box.center().x() + (i - 1) * r * 2.8, box.center().y() - lift), r, r);
    }
}
} // namespace

PaintedAnimation::PaintedAnimation(const QString &name, int height, int width, bool repeat, QWidget *parent)
    : QWidget(parent), m_name(name), m_size(width, height)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(m_size);
    // The cycle length is read once here, so a later setCycleOverride does not change the speed of
    // this clock. The clock is a child of the widget and starts by itself on the show event.
    m_clock = new ShownClock(this, cycleMs(), repeat);
    connect(m_clock, &ShownClock::finished, this, &PaintedAnimation::finished);
}

void PaintedAnimation::setCycleOverride(std::optional<int> ms)
{
    cycleOverride() = ms;
}

int PaintedAnimation::cycleMs() const
{
    return cycleOverride().value_or(ownCycleMs(m_name));
}

qreal PaintedAnimation::progress() const
{
    return m_clock->value();
}

void PaintedAnimation::setProgress(qreal t)
{
    m_clock->hold(t);
}

void PaintedAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const qreal t = progress();
    if (m_name == QLatin1String("loading"))
        paintLoading(p, box, t);
    else if (m_name == QLatin1String("no_data"))
        paintNoData(p, box, t);
    else if (m_name == QLatin1String("on_transaction"))
        paintOnTransaction(p, box, t);
    else if (m_name == QLatin1String("transaction_done"))
        paintTransactionDone(p, box, t);
    else if (m_name == QLatin1String("error"))
        paintError(p, box, t);
    else
        paintWaveDot(p, box, t);
}

} // namespace ui

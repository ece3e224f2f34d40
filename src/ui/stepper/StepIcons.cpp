/*
 * Draws the two step icons as vector paths through a custom icon engine, which scales a 24-unit
 * grid to whatever size is asked for. Each public function hands a new engine to a QIcon, which
 * takes ownership of it.
 */
#include "ui/stepper/StepIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace ui::step_icons {

namespace {
// Paints a path drawn on a 24 x 24 grid, filled white with rounded corners.
class PathIconEngine : public QIconEngine
{
public:
    explicit PathIconEngine(QPainterPath path) : m_path(std::move(path)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        // Both axes scale separately: a 48 x 48 target doubles every unit, pen width included,
        // while a target that is not square stretches the drawing.
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        painter->setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::white);
        painter->drawPath(m_path);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap has undefined contents, so it is cleared before painting.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(&p, pixmap.rect(), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new PathIconEngine(m_path); }

private:
    QPainterPath m_path;
};

QPainterPath sendPath()
{
    QPainterPath plane;
    plane.moveTo(3.5, 20);
    plane.lineTo(21, 12);
    plane.lineTo(3.5, 4);
    plane.lineTo(3.5, 10);
    plane.lineTo(14, 12);
    // The points at (14, 12) and (3.5, 14) cut a notch into the tail, giving the plane its fold.
    plane.lineTo(3.5, 14);
    plane.closeSubpath();
    return plane;
}

QPainterPath keyPath()
{
    QPainterPath key;
    // Odd-even filling turns the inner circle into the hole of the key's head. The 1.5-unit
    // outline covers 0.75 of its radius, leaving a visible hole of radius 1.25.
    key.setFillRule(Qt::OddEvenFill);
    key.addEllipse(QPointF(7.5, 12), 5, 5);
    key.addEllipse(QPointF(7.5, 12), 2, 2);
    QPainterPath shaft;
    shaft.addRoundedRect(QRectF(11.5, 10.75, 10, 2.5), 1, 1);
    shaft.addRoundedRect(QRectF(16.5, 12, 2.5, 4), 1, 1);
    shaft.addRoundedRect(QRectF(19.5, 12, 2, 3), 1, 1);
    return key.united(shaft);
}
} // namespace

QIcon roundedSend()
{
    return QIcon(new PathIconEngine(sendPath()));
}

QIcon roundedKey()
{
    return QIcon(new PathIconEngine(keyPath()));
}

} // namespace ui::step_icons

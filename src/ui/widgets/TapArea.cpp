/*
 * Turns a left press and a release inside the widget into one tap. Pressed and hovered are kept as
 * flags, and their changes request a repaint so that a subclass can show them.
 */
#include "ui/widgets/TapArea.h"

#include <QMouseEvent>

namespace ui {

TapArea::TapArea(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void TapArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    update();
    event->accept();
}

void TapArea::mouseReleaseEvent(QMouseEvent *event)
{
    // A release without a press accepted here is passed to the base.
    if (!m_pressed)
        return QWidget::mouseReleaseEvent(event);
    // Cleared before the action runs, as no member may be touched after it. A release outside the
    // widget also ends the press, but without a tap.
    m_pressed = false;
    update();
    event->accept();
    if (rect().contains(event->position().toPoint()) && m_onTap) {
        auto action = m_onTap; // the action may delete this widget
        action();
    }
}

void TapArea::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void TapArea::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

} // namespace ui

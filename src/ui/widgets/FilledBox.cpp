/*
 * Paints the fill and the optional frame in a single draw call, from values fixed at construction.
 */
#include "ui/widgets/FilledBox.h"

#include <QPainter>

namespace ui {

FilledBox::FilledBox(QBrush fill, qreal radius, QWidget *parent, std::optional<QColor> frame)
    : QWidget(parent), m_fill(std::move(fill)), m_radius(radius), m_frame(frame)
{
}

void FilledBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The painter's default pen would draw an outline, so a box without a frame has to switch it
    // off.
    p.setPen(m_frame ? QPen(*m_frame, 1) : QPen(Qt::NoPen));
    p.setBrush(m_fill);
    // A frame's line lies on the pixel grid.
    const QRectF box = m_frame ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    if (m_radius < 0)
        p.drawEllipse(box);
    else
        p.drawRoundedRect(box, m_radius, m_radius);
}

} // namespace ui

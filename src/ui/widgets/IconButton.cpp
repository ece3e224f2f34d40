/*
 * Draws a centred picture over a faint disc that shows while the button is hovered or pressed.
 */
#include "ui/widgets/IconButton.h"

#include <QPainter>

#include "ui/assets/SvgIcon.h"

namespace ui {

IconButton::IconButton(const QString &resource, int iconSide, std::optional<QColor> tint, QWidget *parent)
    : QAbstractButton(parent), m_resource(resource), m_side(iconSide), m_tint(tint)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void IconButton::setTint(std::optional<QColor> tint)
{
    m_tint = tint;
    update();
}

QSize IconButton::sizeHint() const
{
    // Leaves 8 px around the picture on each side: an icon of 24 asks for 40 x 40.
    return {m_side + 16, m_side + 16};
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        p.setPen(Qt::NoPen);
        // Pressed is tested first, so it gives the stronger tint even while the pointer is over
        // the button.
        p.setBrush(QColor(255, 255, 255, isDown() ? 40 : 18));
        const int d = std::min(width(), height());
        p.drawEllipse(QRect((width() - d) / 2, (height() - d) / 2, d, d));
    }
    // Rendered at the screen's pixel ratio to stay sharp, and centred by its logical size.
    const QPixmap pm = renderSvg(m_resource, QSize(m_side, m_side), m_tint, devicePixelRatioF());
    p.drawPixmap((width() - m_side) / 2, (height() - m_side) / 2, pm);
}

} // namespace ui

/*
 * Draws its text with a moving gradient as the pen, so the light band shows inside the letters
 * alone. The clock supplies the position in the cycle, and the fixed size policy keeps the widget
 * as wide as its text in a layout.
 */
#include "ui/widgets/ShimmerText.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include "ui/assets/ShownClock.h"
#include "ui/theme/ThemeData.h"

namespace ui {

ShimmerText::ShimmerText(const QString &text, const brevane_theme::TextStyle &style, QWidget *parent)
    : QWidget(parent), m_text(text), m_font(style.font()), m_clock(new ShownClock(this, kCycleMs, true))
{
    setObjectName(QStringLiteral("shimmer"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ShimmerText::sizeHint() const
{
    const QFontMetrics fm(m_font);
    return {fm.horizontalAdvance(m_text) + 1, fm.height()};
}

void ShimmerText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor base = brevane_theme::theme().colorScheme.onSurface.darker(180);
    const qreal w = width();
    // The band is as wide as the widget and travels from just left of it to just right of it. At a
    // width of 100 it covers -100 to 0 at clock value 0, 50 to 150 at 0.5 and 200 to 300 at 1, so
    // the restart is out of sight.
    const qreal x = -w + 3 * w * m_clock->value();
    QLinearGradient sweep(QPointF(x, 0), QPointF(x + w, 0));
    sweep.setColorAt(0.0, base);
    // A theme brightness of 180 is darkened to 100 and peaks at 190 in the middle of the band.
    sweep.setColorAt(0.5, base.lighter(190));
    sweep.setColorAt(1.0, base);
    p.setFont(m_font);
    p.setPen(QPen(QBrush(sweep), 1));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

} // namespace ui

/*
 * Frames one optional child widget in a rounded, tinted panel with a gradient outline. The
 * constructor settles accent colour and spacing, with defaults for what the options omit; painting
 * reuses the same margin, so frame and content stay aligned.
 */
#include "ui/widgets/MainCard.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"

namespace ui {

namespace {
constexpr qreal kRadius = 10;
}

QMargins MainCard::defaultMargin()
{
    return QMargins(Sizes::wPx(4), 0, Sizes::wPx(4), 0);
}

QMargins MainCard::defaultPadding()
{
    return QMargins(Sizes::wPx(4), Sizes::hPx(1), Sizes::wPx(4), Sizes::hPx(1));
}

MainCard::MainCard(QWidget *child, const Options &options, QWidget *parent)
    : QWidget(parent), m_color(options.color.value_or(brevane_theme::theme().colorScheme.primary)),
      m_margin(options.margin.value_or(defaultMargin())), m_padding(options.padding.value_or(defaultPadding()))
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (options.width)
        setFixedWidth(*options.width);
    auto *layout = new QVBoxLayout(this);
    // The extra pixel on each side keeps the child off the outline.
    layout->setContentsMargins(m_margin + m_padding + QMargins(1, 1, 1, 1));
    if (child)
        layout->addWidget(child);
}

void MainCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the 1 px pen covers whole pixels: a box 100 px wide gets its edges at 0.5
    // and 99.5.
    const QRectF box = QRectF(rect().marginsRemoved(m_margin)).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor background = brevane_theme::theme().colorScheme.background;

    QColor tint = m_color;
    tint.setAlphaF(0.06);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    // The tint is only 6 % opaque, so the background goes under it first.
    p.fillPath(shape, background);
    p.fillPath(shape, tint);

    QLinearGradient rim(box.bottomLeft(), box.topRight());
    rim.setColorAt(0.0, m_color);
    rim.setColorAt(1.0, background);
    p.setPen(QPen(QBrush(rim), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

} // namespace ui

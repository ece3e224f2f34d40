/*
 * Draws slim scroll bars and framed tool tips on top of the Fusion style, leaving other elements
 * to it. One helper computes the handle's rectangle from the slider option, and both
 * subControlRect() and the painting use it, so the handle drawn is the handle that can be grabbed.
 */
#include "ui/theme/ThinScrollStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>

#include "ui/theme/ThemeData.h"

namespace brevane_theme {

namespace {
const QColor &outline()
{
    return theme().colorScheme.outline;
}

// The handle's rectangle in a bar's track: as long as the page is a share of
// the whole range, kHandleMin at least.
QRect handleRect(const QStyleOptionSlider &bar)
{
    const bool vertical = bar.orientation == Qt::Vertical;
    const QRect track = bar.rect;
    const int length = vertical ? track.height() : track.width();
    // 64-bit arithmetic, as maximum - minimum and length * pageStep can exceed an int.
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    int handle = length;
    // For a 300 px track, range 0 to 900 and page step 100, the handle is 300 * 100 / 1000 = 30
    // px; a page step of 50 gives 15, raised to 24. The inner min keeps the lower bound from
    // exceeding the upper on a track shorter than 24 px, which std::clamp does not allow. With no
    // range the handle fills the track.
    if (range > 0)
        handle = int(std::clamp<qint64>(qint64(length) * bar.pageStep / (range + bar.pageStep),
                                        std::min(ThinScrollStyle::kHandleMin, length), length));
    // The handle's start moves over the track minus the handle's own length, 0 to 270 px for a 30
    // px handle in a 300 px track, and is mirrored when upsideDown is set.
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, length - handle,
                                                      bar.upsideDown);
    return vertical ? QRect(track.left(), track.top() + start, track.width(), handle)
                    : QRect(track.left() + start, track.top(), handle, track.height());
}
} // namespace

// QProxyStyle takes ownership of the Fusion style.
ThinScrollStyle::ThinScrollStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int ThinScrollStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return kExtent;
    case PM_ScrollBarSliderMin:
        return kHandleMin;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect ThinScrollStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                                      const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, part, widget);
    const QRect handle = handleRect(*bar);
    const bool vertical = bar->orientation == Qt::Vertical;
    const QRect track = bar->rect;
    switch (part) {
    case SC_ScrollBarSlider:
        return handle;
    case SC_ScrollBarGroove:
        return track;
    case SC_ScrollBarSubPage:
        // QRect's corner points are inclusive, hence the - 1 here and the + 1 below. With the
        // handle at the start, bottom is top - 1 and the area is empty.
        return vertical ? QRect(track.topLeft(), QPoint(track.right(), handle.top() - 1))
                        : QRect(track.topLeft(), QPoint(handle.left() - 1, track.bottom()));
    case SC_ScrollBarAddPage:
        return vertical ? QRect(QPoint(track.left(), handle.bottom() + 1), track.bottomRight())
                        : QRect(QPoint(handle.right() + 1, track.top()), track.bottomRight());
    default:
        return {}; // no arrow buttons, no first and last buttons
    }
}

void ThinScrollStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                         const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (bar->maximum <= bar->minimum)
        return; // nothing to scroll: the track alone, which is transparent
    const QRect handle = handleRect(*bar);
    const qreal radius = std::min(handle.width(), handle.height()) / 2.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(outline());
    painter->drawRoundedRect(QRectF(handle), radius, radius);
    painter->restore();
}

void ThinScrollStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget) const
{
    if (element != PE_PanelTipLabel) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->fillRect(option->rect, option->palette.toolTipBase());
    painter->setPen(outline());
    // A one pixel pen draws the right and bottom edges one pixel outside the rectangle, so it is
    // shrunk to keep the frame inside the tip.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

} // namespace brevane_theme

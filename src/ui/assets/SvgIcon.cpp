/*
 * Renders SVG resources to pixmaps at device resolution and shows them in a fixed-size widget. The
 * widget keeps just the path, tint and wanted size; each paint parses and renders the file anew,
 * so changes of tint, size or screen scale take effect without a cache to clear.
 */
#include "ui/assets/SvgIcon.h"

#include <QPainter>
#include <QSvgRenderer>

#include "ui/assets/PictureSize.h"

namespace ui {

QPixmap renderSvg(const QString &resource, QSize size, std::optional<QColor> tint, qreal dpr)
{
    QSvgRenderer renderer(resource);
    if (!renderer.isValid() || size.isEmpty())
        return {};
    // The image is in device pixels: 24 x 24 at a dpr of 1.5 gives 36 x 36, and
    // setDevicePixelRatio below makes it count as 24 x 24 again.
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size * dpr)));
        if (tint) {
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), *tint);
        }
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

QSize svgNaturalSize(const QString &resource)
{
    QSvgRenderer renderer(resource);
    return renderer.isValid() ? renderer.defaultSize() : QSize();
}

SvgIcon::SvgIcon(const QString &resource, std::optional<QColor> tint, std::optional<int> width, std::optional<int> height,
                 QWidget *parent)
    : QWidget(parent), m_resource(resource), m_tint(tint), m_width(width), m_height(height)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Needs the members set above. A virtual call in a constructor runs this class's sizeHint, not
    // that of a subclass.
    setFixedSize(sizeHint());
}

void SvgIcon::setTint(std::optional<QColor> tint)
{
    m_tint = tint;
    update();
}

void SvgIcon::setIconSize(int width, int height)
{
    m_width = width;
    m_height = height;
    setFixedSize(sizeHint());
    update();
}

QSize SvgIcon::sizeHint() const
{
    return pictureSize(svgNaturalSize(m_resource), m_width, m_height);
}

void SvgIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, renderSvg(m_resource, size(), m_tint, devicePixelRatioF()));
}

} // namespace ui

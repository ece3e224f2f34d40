/*
 * Loads the picture once at construction, fixes the widget's size from it, and centres the scaled
 * picture in that box on each paint.
 */
#include "ui/assets/AssetImage.h"

#include <QPainter>

#include "ui/assets/PictureSize.h"

namespace ui {

AssetImage::AssetImage(const QString &resource, std::optional<int> width, std::optional<int> height, QWidget *parent)
    : QWidget(parent), m_pixmap(resource), m_width(width), m_height(height)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

QSize AssetImage::sizeHint() const
{
    return pictureSize(m_pixmap.size(), m_width, m_height);
}

void AssetImage::paintEvent(QPaintEvent *)
{
    if (m_pixmap.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 100 x 50 picture in a 40 x 40 box becomes 40 x 20, drawn at (0, 10).
    const QSize fitted = m_pixmap.size().scaled(size(), Qt::KeepAspectRatio);
    p.drawPixmap(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), m_pixmap);
}

} // namespace ui

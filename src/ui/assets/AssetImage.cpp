#include "ui/assets/AssetImage.h"

#include <QPainter>

namespace ui {

AssetImage::AssetImage(const QString &resource, std::optional<int> width, std::optional<int> height, QWidget *parent)
    : QWidget(parent), m_pixmap(resource), m_width(width), m_height(height)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

QSize AssetImage::sizeHint() const
{
    const QSize natural = m_pixmap.isNull() ? QSize(24, 24) : m_pixmap.size();
    if (m_width && m_height)
        return {*m_width, *m_height};
    if (m_width)
        return {*m_width, qRound(*m_width * qreal(natural.height()) / natural.width())};
    if (m_height)
        return {qRound(*m_height * qreal(natural.width()) / natural.height()), *m_height};
    return natural;
}

void AssetImage::paintEvent(QPaintEvent *)
{
    if (m_pixmap.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = m_pixmap.size().scaled(size(), Qt::KeepAspectRatio);
    p.drawPixmap(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), m_pixmap);
}

} // namespace ui

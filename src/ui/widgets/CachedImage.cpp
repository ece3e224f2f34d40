/*
 * Shows pictures loaded from a URL, with a moving shimmer until the load is settled and a fallback
 * drawing when it fails. The base class requests the image in its constructor and records the
 * result as a state, which the subclasses' paint code switches on. One subclass is a fixed-size
 * round icon that falls back to text; the other is a rectangular picture that can take its width
 * from the image and falls back to an icon with the error text. Two factory functions at the end
 * create them.
 */
#include "ui/widgets/CachedImage.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/ShownClock.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/ImageLoader.h"

namespace ui {

NetworkPicture::NetworkPicture(const QString &url, QSizeF shown, QWidget *parent)
    : QWidget(parent), m_shimmer(new ShownClock(this, 1500, true))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Decoded at the pixels it is drawn at, never more.
    const QSize pixels = (shown * devicePixelRatioF()).toSize();
    ImageLoader::instance().load(url, pixels, this, [this](const QImage &image, const QString &error) {
        m_shimmer->hold(0);
        m_image = image;
        m_error = error;
        // A null image is what marks a failure; the error text is only kept for display.
        m_state = image.isNull() ? State::Failed : State::Loaded;
        // The image and state are already set here, because the size hint used by onLoaded() reads
        // both. settled() comes last, so its receivers see the finished state.
        if (m_state == State::Loaded)
            onLoaded();
        updateGeometry();
        update();
        emit settled();
    });
}

void NetworkPicture::paintShimmer(QPainter &p, const QPainterPath &shape)
{
    const QRectF r = shape.boundingRect();
    const QColor base = brevane_theme::theme().colorScheme.surface;
    // The start of the sweep goes from one width left of the shape to two widths right of its left
    // edge. For a shape 100 px wide at 0, x is -100 at value 0, 50 at 0.5 and 200 at 1.
    const qreal x = r.left() - r.width() + 3 * r.width() * m_shimmer->value();
    QLinearGradient sweep(QPointF(x, r.top()), QPointF(x + r.width(), r.bottom()));
    sweep.setColorAt(0.0, base);
    sweep.setColorAt(0.5, base.lighter(160));
    sweep.setColorAt(1.0, base);
    p.fillPath(shape, sweep);
}

// Height comes before width in the parameters, but QSizeF takes the width first. Without a given
// fit the image is only ever shrunk.
CoinIcon::CoinIcon(const QString &url, const QString &fallbackText, int height, int width, std::optional<ImageFit> fit,
                   QWidget *parent)
    : NetworkPicture(url, QSizeF(width, height), parent), m_fallback(fallbackText), m_fit(fit.value_or(ImageFit::ScaleDown))
{
    setFixedSize(width, height);
}

int CoinIcon::fallbackPixelSize() const
{
    QFont font = brevane_theme::theme().text(brevane_theme::TextRole::labelLarge).font();
    // Starts at half the height, at most 14, and shrinks until the text fits the width less 4 px.
    // A height of 24 starts at 12 if the minimum allows it. At kMinFallbackPx the loop ends
    // without measuring, so a long text may still be too wide.
    int px = std::max(kMinFallbackPx, std::min(14, height() / 2));
    const int room = std::max(1, width() - 4);
    while (px > kMinFallbackPx) {
        font.setPixelSize(px);
        if (QFontMetrics(font).horizontalAdvance(m_fallback) <= room)
            break;
        --px;
    }
    return px;
}

void CoinIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    switch (state()) {
    case State::Loading:
        paintShimmer(p, circle);
        break;
    case State::Loaded: {
        p.setClipPath(circle);
        QSize drawn = size();
        // An image larger than the icon in either direction is shrunk in proportion, and a smaller
        // one keeps its size. An 80 x 40 image in a 40 x 40 icon is drawn at 40 x 20, 10 px from
        // the top. With another fit the image is stretched over the whole icon.
        if (m_fit == ImageFit::ScaleDown)
            drawn = m_image.width() > width() || m_image.height() > height()
                        ? m_image.size().scaled(size(), Qt::KeepAspectRatio)
                        : m_image.size();
        p.drawImage(QRect(QPoint((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn), m_image);
        break;
    }
    case State::Failed: {
        p.fillPath(circle, brevane_theme::theme().colorScheme.primary);
        QFont font = brevane_theme::theme().text(brevane_theme::TextRole::labelLarge).font();
        font.setPixelSize(fallbackPixelSize());
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_fallback);
        break;
    }
    }
}

// The width has three cases: a number fixes it, infinity lets the widget expand, and none takes it
// from the loaded image. In the last two the final width is unknown at this point, so the image is
// requested for kMaxShownWidth.
NftImage::NftImage(const QString &url, int height, std::optional<qreal> width, QWidget *parent)
    : NetworkPicture(url, QSizeF(width && !std::isinf(*width) ? *width : kMaxShownWidth, height), parent), m_height(height),
      m_width(width)
{
    const bool fullWidth = width && std::isinf(*width);
    setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(height);
    if (width && !fullWidth)
        setFixedWidth(qRound(*width));
}

QSize NftImage::sizeHint() const
{
    if (m_width && !std::isinf(*m_width))
        return {qRound(*m_width), m_height};
    // Keeps the image's proportions at the fixed height: 300 x 150 at height 200 gives a width of
    // 400. Until then, and with an infinite width, the hint is a square.
    if (state() == State::Loaded && !m_width)
        return {qRound(m_image.width() * qreal(m_height) / std::max(1, m_image.height())), m_height};
    return {m_height, m_height};
}

void NftImage::onLoaded()
{
    // Only a picture without a requested width is resized to its image.
    if (!m_width)
        setFixedWidth(sizeHint().width());
}

QRectF NftImage::pictureRect(const QSizeF &picture, const QSizeF &box)
{
    // Fits the whole picture into the box, enlarging it if needed, and centres it. A 200 x 100
    // picture in a 100 x 100 box becomes 100 x 50 at (0, 25).
    const QSizeF fitted = picture.scaled(box, Qt::KeepAspectRatio);
    return QRectF(QPointF((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2), fitted);
}

void NftImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath box;
    box.addRect(QRectF(rect()));
    switch (state()) {
    case State::Loading:
        paintShimmer(p, box);
        break;
    case State::Loaded: {
        const QRectF target = pictureRect(QSizeF(m_image.size()), QSizeF(size()));
        QPainterPath rounded;
        // The corners are rounded on the picture's own rectangle, which may be smaller than the
        // widget.
        rounded.addRoundedRect(target, 4, 4);
        p.setClipPath(rounded);
        p.drawImage(target, m_image);
        break;
    }
    case State::Failed: {
        const QColor error = brevane_theme::theme().colorScheme.error;
        p.setPen(QPen(error, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        const int side = std::min(32, height() / 3);
        const QPixmap icon = AssetsImagesGen::imageOff.pixmap(QSize(side, side), error, devicePixelRatioF());
        const QFont font = brevane_theme::theme().text(brevane_theme::TextRole::bodySmall).font();
        const QFontMetrics fm(font);
        const QRect textBox(8, 0, width() - 16, height());
        // The wrapped text is measured first so that icon, 6 px gap and text can be centred as one
        // block. At height 200, a 32 px icon with 30 px of text makes 68, so the block starts at
        // 66.
        const QRect text = fm.boundingRect(textBox, Qt::AlignHCenter | Qt::TextWordWrap, m_error);
        const int total = side + 6 + text.height();
        // At least 4 px stay free above the icon, so a message too tall for the widget runs out at
        // the bottom instead of pushing the icon off the top.
        const int top = std::max(4, (height() - total) / 2);
        p.drawPixmap((width() - side) / 2, top, icon);
        p.setFont(font);
        p.setPen(error);
        p.drawText(QRect(8, top + side + 6, width() - 16, height() - top - side - 6),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_error);
        break;
    }
    }
}

} // namespace ui

ui::CoinIcon *CachedImage::coinIcon(const QString &imageUrl, const QString &fallbackText, int height, int width,
                                    std::optional<ui::ImageFit> fit, QWidget *parent)
{
    // With a null parent the caller owns the new widget; otherwise the parent deletes it.
    return new ui::CoinIcon(imageUrl, fallbackText, height, width, fit, parent);
}

ui::NftImage *CachedImage::imageNFT(const QString &imageUrl, int height, std::optional<qreal> width, QWidget *parent)
{
    return new ui::NftImage(imageUrl, height, width, parent);
}

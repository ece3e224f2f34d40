#pragma once
// Network pictures with a disk cache and a fallback: coin icons (a circle)
// and NFT pictures (a box). A shimmer shows while the picture loads.
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

namespace ui {

class ShownClock;

enum class ImageFit {
    ScaleDown, // a larger picture shrinks to fit, a smaller one keeps its size
    Fill,      // stretched to exactly the given size
};

class NetworkPicture : public QWidget
{
    Q_OBJECT
public:
    enum class State { Loading, Loaded, Failed };
    State state() const { return m_state; }
    QString error() const { return m_error; }
    // The picture as kept: at most the size it is shown at.
    const QImage &image() const { return m_image; }

signals:
    void settled();

protected:
    // `shown`: the most the picture is drawn at (logical pixels).
    NetworkPicture(const QString &url, QSizeF shown, QWidget *parent);
    void paintShimmer(QPainter &p, const QPainterPath &shape);
    virtual void onLoaded() {}

    QImage m_image;
    QString m_error;

private:
    State m_state = State::Loading;
    ShownClock *m_shimmer; // runs while loading and shown
};

// A coin's icon: the picture clipped to a circle, or a primary-coloured
// circle with the ticker shrunk to fit on one line (smallest size 8).
class CoinIcon : public NetworkPicture
{
    Q_OBJECT
public:
    CoinIcon(const QString &url, const QString &fallbackText, int height, int width, std::optional<ImageFit> fit,
             QWidget *parent = nullptr);
    QString fallbackText() const { return m_fallback; }
    // Pixel size of the fallback text in the current box.
    int fallbackPixelSize() const;

    static constexpr int kMinFallbackPx = 8;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_fallback;
    ImageFit m_fit;
};

// An NFT picture scaled to fit the box, centred, with rounded corners; on
// failure an error-framed box with the image-off picture and the loader's
// message.
class NftImage : public NetworkPicture
{
    Q_OBJECT
public:
    NftImage(const QString &url, int height, std::optional<qreal> width, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // The widest a picture without a given width is drawn: wider than the
    // window it is in.
    static constexpr qreal kMaxShownWidth = 2048;
    // Where a `picture` is drawn in a `box`: scaled to fit and centred, its
    // proportions kept (a square picture in a wide box stays square).
    static QRectF pictureRect(const QSizeF &picture, const QSizeF &box);

protected:
    void paintEvent(QPaintEvent *event) override;
    void onLoaded() override;

private:
    int m_height;
    std::optional<qreal> m_width;
};

} // namespace ui

class CachedImage
{
public:
    static ui::CoinIcon *coinIcon(const QString &imageUrl, const QString &fallbackText, int height, int width,
                                  std::optional<ui::ImageFit> fit = std::nullopt, QWidget *parent = nullptr);
    // `width`: an infinite value takes the full available width; absent
    // leaves the width to the picture.
    static ui::NftImage *imageNFT(const QString &imageUrl, int height, std::optional<qreal> width = std::nullopt,
                                  QWidget *parent = nullptr);
};

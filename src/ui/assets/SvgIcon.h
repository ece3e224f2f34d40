#pragma once
// A vector picture from the asset bundle, optionally drawn in one colour
// (source-in), at a given size or the picture's own.
#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace ui {

// Renders the picture at `size` (logical pixels); a tint replaces every
// colour of the picture while keeping its alpha. A null pixmap when the file
// is missing or unreadable.
QPixmap renderSvg(const QString &resource, QSize size, std::optional<QColor> tint = {}, qreal dpr = 1.0);
// The picture's own size, or an empty size when it cannot be read.
QSize svgNaturalSize(const QString &resource);

class SvgIcon : public QWidget
{
    Q_OBJECT
public:
    SvgIcon(const QString &resource, std::optional<QColor> tint, std::optional<int> width, std::optional<int> height,
            QWidget *parent = nullptr);

    QString resource() const { return m_resource; }
    std::optional<QColor> tint() const { return m_tint; }
    void setTint(std::optional<QColor> tint);
    // True when the caller gave neither width nor height.
    bool hasOwnSize() const { return m_width || m_height; }
    void setIconSize(int width, int height);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_resource;
    std::optional<QColor> m_tint;
    std::optional<int> m_width;
    std::optional<int> m_height;
};

} // namespace ui

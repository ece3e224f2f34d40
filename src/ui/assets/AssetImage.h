#pragma once
// A raster image from the asset bundle at a given size, keeping its
// proportions inside that box.
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace ui {

class AssetImage : public QWidget
{
    Q_OBJECT
public:
    AssetImage(const QString &resource, std::optional<int> width, std::optional<int> height, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    const QPixmap &pixmap() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_pixmap;
    std::optional<int> m_width;
    std::optional<int> m_height;
};

} // namespace ui

#pragma once
// Identicon of a text (an address): 2 x 2 tiles, each a quarter disc or a
// disc, mirrored left-right and top-bottom into a 4 x 4 picture. The same
// seed always gives the same picture.
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

namespace ui {

class TileLogic
{
public:
    explicit TileLogic(QString seed) : m_seed(std::move(seed)) {}
    // Sum of the UTF-16 code units of " " + seed.
    int seedToInt() const;

private:
    QString m_seed;
};

enum class Shape {
    roundedCornerTopLeft,
    roundedCornerTopRight,
    roundedCornerBottomLeft,
    roundedCornerBottomRight,
    roundedCornerAll
};

struct CornerRadii
{
    qreal topLeft, topRight, bottomLeft, bottomRight;
};
CornerRadii shapeRadii(Shape shape);

// Draws `columns` x `rows` tiles of `tile` px, one colour and shape each.
class ShapeGrid
{
public:
    ShapeGrid(int columns, int rows, QList<QColor> colors, QList<int> shapes, qreal tilePadding = 0);
    QImage render(qreal tile, qreal dpr = 1.0) const;

private:
    int m_columns, m_rows;
    QList<QColor> m_colors;
    QList<int> m_shapes;
    qreal m_padding;
};

// Puts a grid beside its left-right mirror, and that row over its
// top-bottom mirror.
class MirroredTiles
{
public:
    MirroredTiles(ShapeGrid child, bool mirrorHorizontal, bool mirrorVertical);
    QImage render(qreal tile, qreal dpr = 1.0) const;

private:
    ShapeGrid m_child;
    bool m_horizontal, m_vertical;
};

class AvatarGenerator : public QWidget
{
    Q_OBJECT
public:
    AvatarGenerator(QString seed, QList<QColor> colors, bool mirrorHorizontal = true, bool mirrorVertical = true,
                    int columns = 2, int rows = 2, qreal tilePadding = 0, QWidget *parent = nullptr);

    // Callers show the picture in a circle.
    void setRoundClip(bool round);

    // Shape number (0..4) and colour of each tile of the 2 x 2 grid.
    static QList<int> tileShapes(const QString &seed, int tiles = 4);
    static QList<QColor> tileColors(const QString &seed, const QList<QColor> &colors, int tiles = 4);
    // The whole picture as a square of `side` pixels.
    static QImage picture(const QString &seed, const QList<QColor> &colors, int side);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_seed;
    QList<QColor> m_colors;
    bool m_mirrorHorizontal, m_mirrorVertical;
    int m_columns, m_rows;
    qreal m_tilePadding;
    bool m_round = false;
};

} // namespace ui

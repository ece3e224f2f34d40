/*
 * Draws a repeatable avatar from a seed text: a small grid of coloured, partly rounded tiles,
 * mirrored to the right and downwards. The seed becomes a number, from which tileShapes and
 * tileColors derive one shape and one colour per tile; ShapeGrid paints those into an image and
 * MirroredTiles copies that image flipped. The widget works all of this out again on each paint
 * and fits the result centred into its area, while picture() gives the same kind of image without
 * a widget. No random state is kept between calls, so equal inputs give equal pictures.
 */
#include "ui/avatar/AvatarGenerator.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <random>

namespace ui {

namespace {
// First draw of a generator seeded with `seed`, below `bound`. A plain
// modulus keeps the result the same on every standard library.
int firstDraw(int seed, int bound)
{
    // A fresh generator per call makes each tile depend on its own seed number alone, not on the
    // order of calls. The bound must be above zero, since it is the divisor.
    std::mt19937 generator(static_cast<std::mt19937::result_type>(seed));
    return static_cast<int>(generator() % static_cast<std::mt19937::result_type>(bound));
}

QPainterPath tilePath(const QRectF &r, CornerRadii radii)
{
    // Radii whose sum along a side exceeds it are scaled down together.
    const qreal w = r.width(), h = r.height();
    qreal scale = 1.0;
    // One common scale keeps the corners in proportion. On a 20 x 20 tile four radii of 20 add up
    // to 40 per side, so the scale is 0.5 and the tile becomes a circle of radius 10. A single
    // radius of 20 fits as it is and gives a quarter disc; with a padding of 2 the side is 16 and
    // that radius shrinks to 16.
    auto fit = [&scale](qreal sum, qreal side) {
        if (sum > side)
            scale = std::min(scale, side / sum);
    };
    fit(radii.topLeft + radii.topRight, w);
    fit(radii.bottomLeft + radii.bottomRight, w);
    fit(radii.topLeft + radii.bottomLeft, h);
    fit(radii.topRight + radii.bottomRight, h);
    const qreal tl = radii.topLeft * scale, tr = radii.topRight * scale;
    const qreal bl = radii.bottomLeft * scale, br = radii.bottomRight * scale;

    QPainterPath path;
    // The outline runs clockwise from the top edge. arcTo measures angles counter-clockwise from
    // three o'clock, so each corner sweeps -90 degrees and begins where the straight edge before
    // it ended. A zero radius skips the arc and leaves a sharp corner.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0)
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}
} // namespace

int TileLogic::seedToInt() const
{
    // The order of the characters does not count: "AB" and "BA" both give 32 + 65 + 66 = 163, and
    // so the same avatar.
    int sum = 32; // the leading blank
    for (QChar c : m_seed)
        sum += c.unicode();
    return sum;
}

CornerRadii shapeRadii(Shape shape)
{
    constexpr qreal r = 20;
    switch (shape) {
    case Shape::roundedCornerTopLeft:
        return {r, 0, 0, 0};
    case Shape::roundedCornerTopRight:
        return {0, r, 0, 0};
    case Shape::roundedCornerBottomLeft:
        return {0, 0, r, 0};
    case Shape::roundedCornerBottomRight:
        return {0, 0, 0, r};
    case Shape::roundedCornerAll:
        return {r, r, r, r};
    }
    // Reached for a number that matches no case, since render casts plain ints to Shape; such a
    // tile is a plain square.
    return {0, 0, 0, 0};
}

ShapeGrid::ShapeGrid(int columns, int rows, QList<QColor> colors, QList<int> shapes, qreal tilePadding)
    : m_columns(columns), m_rows(rows), m_colors(std::move(colors)), m_shapes(std::move(shapes)), m_padding(tilePadding)
{
}

QImage ShapeGrid::render(qreal tile, qreal dpr) const
{
    // Rounded up so that a fractional size does not cut off the last row or column: two tiles of
    // 12.3 at a dpr of 1 need 24.6 and get 25 pixels.
    QImage image(QSize(qCeil(m_columns * tile * dpr), qCeil(m_rows * tile * dpr)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(dpr * tile / 20.0, dpr * tile / 20.0); // shapes are defined on 20 x 20 tiles
    for (int i = 0; i < m_columns * m_rows; ++i) {
        const int row = i / m_columns, column = i % m_columns;
        const QRectF cell(column * 20 + m_padding, row * 20 + m_padding, 20 - 2 * m_padding, 20 - 2 * m_padding);
        // Tiles are numbered row by row. Lists shorter than the grid are allowed: a missing colour
        // is transparent and a missing shape counts as 4.
        const QColor color = m_colors.value(i, Qt::transparent);
        const QPainterPath path = tilePath(cell, shapeRadii(static_cast<Shape>(m_shapes.value(i, 4))));
        p.fillPath(path, color);
        // The 1 px border in the tile's own colour, drawn inside the tile.
        p.setClipPath(path);
        // A pen of 2 is centred on the outline, and the clip removes its outer half, leaving 1
        // unit of the 20-unit tile inside.
        p.strokePath(path, QPen(color, 2.0));
        // The next tile is filled before it sets its own clip, so this one has to be off by then.
        p.setClipping(false);
    }
    return image;
}

MirroredTiles::MirroredTiles(ShapeGrid child, bool mirrorHorizontal, bool mirrorVertical)
    : m_child(std::move(child)), m_horizontal(mirrorHorizontal), m_vertical(mirrorVertical)
{
}

QImage MirroredTiles::render(qreal tile, qreal dpr) const
{
    const QImage grid = m_child.render(tile, dpr);
    const QSize g = grid.size();
    // The row is built first and then flipped as a whole, so with both mirrors on, a 2 x 2 grid
    // becomes 4 x 4 and the lower right quarter is flipped both ways.
    QImage row(QSize(m_horizontal ? 2 * g.width() : g.width(), g.height()), QImage::Format_ARGB32_Premultiplied);
    row.fill(Qt::transparent);
    {
        QPainter p(&row);
        p.drawImage(0, 0, grid);
        if (m_horizontal)
            p.drawImage(g.width(), 0, grid.mirrored(true, false));
    }
    if (!m_vertical)
        return row;
    QImage whole(QSize(row.width(), 2 * row.height()), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    QPainter p(&whole);
    p.drawImage(0, 0, row);
    p.drawImage(0, row.height(), row.mirrored(false, true));
    return whole;
}

AvatarGenerator::AvatarGenerator(QString seed, QList<QColor> colors, bool mirrorHorizontal, bool mirrorVertical, int columns,
                                 int rows, qreal tilePadding, QWidget *parent)
    : QWidget(parent), m_seed(std::move(seed)), m_colors(std::move(colors)), m_mirrorHorizontal(mirrorHorizontal),
      m_mirrorVertical(mirrorVertical), m_columns(columns), m_rows(rows), m_tilePadding(tilePadding)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void AvatarGenerator::setRoundClip(bool round)
{
    m_round = round;
    update();
}

QList<int> AvatarGenerator::tileShapes(const QString &seed, int tiles)
{
    const int base = TileLogic(seed).seedToInt();
    QList<int> shapes;
    // Shape and colour of a tile come from the same generator output, taken modulo 5 here and
    // modulo the palette size in tileColors. With a palette of five colours each colour therefore
    // goes with one fixed shape.
    for (int i = 0; i < tiles; ++i)
        shapes.append(firstDraw(base + i, 5));
    return shapes;
}

QList<QColor> AvatarGenerator::tileColors(const QString &seed, const QList<QColor> &colors, int tiles)
{
    const int base = TileLogic(seed).seedToInt();
    QList<QColor> result;
    // The empty check also keeps a zero bound away from firstDraw.
    for (int i = 0; i < tiles; ++i)
        result.append(colors.isEmpty() ? QColor(Qt::transparent) : colors.at(firstDraw(base + i, int(colors.size()))));
    return result;
}

QImage AvatarGenerator::picture(const QString &seed, const QList<QColor> &colors, int side)
{
    const MirroredTiles tiles(ShapeGrid(2, 2, tileColors(seed, colors), tileShapes(seed)), true, true);
    // Two columns mirrored make four tiles across, hence the division by 4. At a dpr of 1 an odd
    // side comes out one pixel larger, as the half is rounded up before doubling: 49 gives 25 + 25
    // = 50.
    return tiles.render(side / 4.0);
}

void AvatarGenerator::paintEvent(QPaintEvent *)
{
    const int tiles = m_columns * m_rows;
    const MirroredTiles picture(
        ShapeGrid(m_columns, m_rows, tileColors(m_seed, m_colors, tiles), tileShapes(m_seed, tiles), m_tilePadding),
        m_mirrorHorizontal, m_mirrorVertical);
    // Fit the picture into the square we were given, centred.
    const int across = m_columns * (m_mirrorHorizontal ? 2 : 1);
    const int down = m_rows * (m_mirrorVertical ? 2 : 1);
    // The smaller ratio keeps the tiles square. A 100 x 80 widget with a 2 x 2 grid mirrored both
    // ways has tiles of 20 and draws 80 x 80 at (10, 0).
    const qreal tile = std::min(width() / qreal(across), height() / qreal(down));
    const qreal dpr = devicePixelRatioF();
    QImage image = picture.render(tile, dpr);
    image.setDevicePixelRatio(dpr);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_round) {
        QPainterPath circle;
        const qreal d = std::min(width(), height());
        circle.addEllipse(QRectF((width() - d) / 2, (height() - d) / 2, d, d));
        p.setClipPath(circle);
    }
    const QSizeF drawn(across * tile, down * tile);
    // Drawing into the exact rectangle absorbs the pixels that render added by rounding up.
    p.drawImage(QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn), image);
}

} // namespace ui

/*
 * Works out the step bar's geometry and colours without widgets or stored state. An outline
 * travels as a list of polylines: createPath() flattens a shape and cuts it at its start point,
 * and drawAnimation() takes that list with a progress value and returns the part to draw. Both
 * measure along the line with the same helpers, so progress is a share of length, not of the
 * number of points.
 */
#include "ui/stepper/StepperLayout.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
qreal polylineLength(const QPolygonF &line)
{
    qreal sum = 0;
    for (qsizetype i = 1; i < line.size(); ++i)
        sum += QLineF(line[i - 1], line[i]).length();
    return sum;
}

// The polyline cut at `distance` from its start: the part before, the part after.
std::pair<QPolygonF, QPolygonF> splitAt(const QPolygonF &line, qreal distance)
{
    QPolygonF before{line.value(0)};
    qsizetype i = 1;
    for (; i < line.size(); ++i) {
        const QLineF segment(line[i - 1], line[i]);
        // A distance that ends exactly on a corner is cut there, and `after` then holds that
        // corner twice, which adds no length. The length check below keeps a zero-length segment
        // from dividing by zero.
        if (distance <= segment.length()) {
            const QPointF cut = segment.length() > 0 ? segment.pointAt(distance / segment.length()) : line[i];
            before << cut;
            QPolygonF after{cut};
            for (qsizetype j = i; j < line.size(); ++j)
                after << line[j];
            return {before, after};
        }
        distance -= segment.length();
        before << line[i];
    }
    return {before, QPolygonF{line.value(line.size() - 1)}};
}

QPolygonF closedOutline(const QPainterPath &path)
{
    QPolygonF outline = path.toSubpathPolygons().value(0);
    if (!outline.isEmpty() && outline.first() != outline.last())
        outline << outline.first();
    return outline;
}
} // namespace

QSizeF CalculateSize::stepperSizeCalculate(QSizeF size, qreal stepHeight)
{
    return {std::max(size.width(), kMinBarWidth), std::max(size.height(), stepHeight + 10)};
}

qreal CalculateSize::lineLength(qreal barWidth, qreal stepWidth, int stepCount)
{
    if (stepCount < 2)
        return 0;
    // Two steps of 30 in a bar of 300 give 240 - 10 = 230; five steps of 50 would leave 2.5, so
    // the minimum of 30 applies.
    return std::max(30.0, (barWidth - stepWidth * stepCount) / (stepCount - 1) - 10);
}

QColor StyleMixin::getCircleColor(int step, int currentIndex, const StepA &colors)
{
    if (step < currentIndex)
        return colors.completeColor;
    return step == currentIndex ? colors.activeColor : colors.inactiveColor;
}

// With currentIndex 2, connector 0 is complete, 1 active and 2 inactive; with currentIndex 0 every
// connector is inactive.
QColor StyleMixin::getLineColor(int step, int currentIndex, const StepA &colors)
{
    // The connector leading into the current step is the active one.
    return getCircleColor(step, currentIndex - 1, colors);
}

QList<QPolygonF> PathDrawing::createPath(BorderShape shape, QSizeF size, qreal radius, int startPercent)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QPolygonF outline;
    bool offsetApplies = true;
    switch (shape) {
    case BorderShape::rect:
        // The last point runs 1 px past the starting corner, so this outline is 2w + 2h + 1 long.
        outline << QPointF(0, 0) << QPointF(w, 0) << QPointF(w, h) << QPointF(0, h) << QPointF(0, 0) << QPointF(0, -1);
        break;
    case BorderShape::rRect: {
        QPainterPath path;
        const qreal r = std::min({radius, w / 2, h / 2});
        path.addRoundedRect(QRectF(0, 0, w, h), r, r);
        outline = closedOutline(path);
        break;
    }
    case BorderShape::oval: {
        QPainterPath path;
        path.addEllipse(QRectF(0, 0, w, h));
        outline = closedOutline(path);
        break;
    }
    case BorderShape::diamond:
        outline << QPointF(w / 2, 0) << QPointF(w, h / 2) << QPointF(w / 2, h) << QPointF(0, h / 2) << QPointF(w / 2, 0);
        offsetApplies = false;
        break;
    case BorderShape::triangle:
        outline << QPointF(0, 0) << QPointF(w, 0) << QPointF(w / 2, h) << QPointF(0, 0);
        offsetApplies = false;
        break;
    }
    if (!offsetApplies || outline.size() < 2)
        return {outline};
    const qreal share = std::clamp(startPercent, 1, 99) / 100.0;
    // The part after the cut goes first, so drawing begins at the cut: a 20 x 20 rect is 81 long,
    // and 50 percent cuts it at 40.5, at the point (19.5, 20).
    auto [before, after] = splitAt(outline, polylineLength(outline) * share);
    return {after, before};
}

qreal PathDrawing::length(const QList<QPolygonF> &pieces)
{
    qreal sum = 0;
    for (const QPolygonF &piece : pieces)
        sum += polylineLength(piece);
    return sum;
}

QPainterPath DrawAnimationPath::drawAnimation(const QList<QPolygonF> &pieces, qreal value, AnimationDirection direction)
{
    qreal left = PathDrawing::length(pieces) * std::clamp(value, 0.0, 1.0);
    QList<QPolygonF> ordered = pieces;
    if (direction == AnimationDirection::anticlockwise) {
        std::reverse(ordered.begin(), ordered.end());
        for (QPolygonF &piece : ordered)
            std::reverse(piece.begin(), piece.end());
    }
    QPainterPath drawn;
    for (const QPolygonF &piece : ordered) {
        if (left <= 0 || piece.isEmpty())
            break;
        const qreal pieceLength = polylineLength(piece);
        // `left` is the length still to draw. With pieces of 60 and 40 and a value of 0.75 it
        // starts at 75: the first piece is taken whole, the second is cut at 15.
        const QPolygonF part = left >= pieceLength ? piece : splitAt(piece, left).first;
        drawn.addPolygon(part);
        left -= pieceLength;
    }
    return drawn;
}

QList<qreal> connectorDots(qreal length)
{
    constexpr qreal kStep = 4.5;
    QList<qreal> dots;
    // The last dot stays at least one step short of the end: a length of 30 gives 5 dots, from 4.5
    // to 22.5, and a length below 9 gives none.
    const int count = static_cast<int>(std::floor(length / kStep)) - 1;
    for (int i = 1; i <= count; ++i)
        dots << i * kStep;
    return dots;
}

} // namespace ui

#pragma once
// Sizes, colours and outline paths of the step bar, as plain functions.
#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QSizeF>

#include "ui/stepper/StepperTypes.h"

namespace ui {

struct StepperIndex
{
    // The index a forward move asks for: one on, or the same past the last
    // step.
    static int next(int index, int stepCount) { return index < stepCount ? index + 1 : index; }
};

struct CalculateSize
{
    static constexpr qreal kMinBarWidth = 300;

    // The step bar's box: at least 300 px wide and the step height + 10 high.
    static QSizeF stepperSizeCalculate(QSizeF size, qreal stepHeight);
    // Length of a connector between two steps, at least 30 px; 0 for fewer
    // than two steps.
    static qreal lineLength(qreal barWidth, qreal stepWidth, int stepCount);
};

struct StyleMixin
{
    static QColor getCircleColor(int step, int currentIndex, const StepA &colors);
    // The connector after `step`.
    static QColor getLineColor(int step, int currentIndex, const StepA &colors);
};

struct PathDrawing
{
    // The outline of a box of `size` as pieces to be drawn in order. rect,
    // rRect and oval start `startPercent` (1..99) of the way along their
    // length: the part from there to the end, then the part before it.
    static QList<QPolygonF> createPath(BorderShape shape, QSizeF size, qreal radius, int startPercent = 50);
    static qreal length(const QList<QPolygonF> &pieces);
};

struct DrawAnimationPath
{
    // The first `value` (0..1) of the outline's length. Clockwise takes the
    // pieces in order, each from its start; anticlockwise the last piece
    // first, each from its end.
    static QPainterPath drawAnimation(const QList<QPolygonF> &pieces, qreal value, AnimationDirection direction);
};

// Centres of the connector's dots along a connector of `length`: every
// 4.5 px from 4.5, (length / 4.5, whole) - 1 of them.
QList<qreal> connectorDots(qreal length);

} // namespace ui

#pragma once
// Parameters and small value types of the two-step stepper StepperA.
#include <QColor>
#include <QIcon>
#include <QList>
#include <QMargins>
#include <QSizeF>
#include <QString>

#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"

namespace ui {

// Outline shapes by position; the stepper draws rRect.
enum class BorderShape { rect, rRect, oval, diamond, triangle };
// A step outline that draws itself (inProgress) or shows whole (pending).
enum class TaskType { pending, inProgress };
// Of the last move request: clockwise forward, anticlockwise back.
enum class AnimationDirection { clockwise, anticlockwise };

struct StepA
{
    QColor activeColor = brevane_theme::theme().colorScheme.primary;     // the current step
    QColor completeColor = brevane_theme::theme().colorScheme.primary;   // steps before it
    QColor inactiveColor = brevane_theme::theme().colorScheme.onSurface; // later steps, other titles
    QMargins margin = QMargins(4, 4, 4, 4);                              // between a step box and its filled shape
};

struct CustomSteps
{
    QIcon icon;
    QString title;
};

// Defaults are the values of the wallet's purchase dialogs.
struct StepperAOptions
{
    QColor backgroundColor = Qt::transparent;
    BorderShape borderShape = BorderShape::rRect;
    qreal stepRadius = 10;
    QSizeF size = QSizeF(Sizes::w(30), Sizes::h(8)); // wished size of the step bar
    qreal stepWidth = Sizes::h(3.2);
    qreal stepHeight = Sizes::h(3.2);
    QMargins margin = QMargins(5, 5, 5, 5);  // of the step row inside the bar
    QMargins padding = QMargins(5, 5, 5, 5); // of the step row inside the bar
    StepA step = {};
    QList<CustomSteps> customSteps = {};
};

// Animation lengths; tests set them to 0.
struct StepperTimings
{
    int pageMs = 300;     // page slide
    int outlineMs = 1000; // a step outline drawing itself
    int scrollMs = 300;   // step bar scroll
    int lineMs = 300;     // connector length change
};

} // namespace ui

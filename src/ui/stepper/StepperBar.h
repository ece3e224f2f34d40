#pragma once
// The step bar: for each step a box with its icon and an outline, a dotted
// connector to the next step, and the title under it; it scrolls sideways
// to keep the current step in view.
#include <QList>
#include <QPointer>
#include <QWidget>

#include "ui/stepper/StepperTypes.h"

class QLabel;
class QScrollArea;
class QVariantAnimation;

namespace ui {

class StepperNotifier;

// A step box: outline over the whole box and, inside StepA's margin, the
// filled shape with the icon.
class StepBox : public QWidget
{
    Q_OBJECT
public:
    StepBox(int index, const StepperAOptions &options, StepperNotifier *notifier, QWidget *parent = nullptr);

    QColor color() const;
    TaskType taskType() const;
    // The part of the outline drawn now, in the box's coordinates.
    QPainterPath outline() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_index;
    const StepperAOptions &m_options;
    QPointer<StepperNotifier> m_notifier;
};

// The dotted connector between two step boxes.
class StepperLine : public QWidget
{
    Q_OBJECT
public:
    StepperLine(qreal length, qreal rowHeight, QWidget *parent = nullptr);

    qreal length() const { return m_length; }
    // Changes of length slide over `ms`.
    void setLength(qreal length, int ms);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // Centre line of the dots: 0.75 px below the row's middle.
    qreal dotsY() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyLength(qreal length);

    qreal m_length;
    QColor m_color;
    QVariantAnimation *m_slide;
};

class StepperBar : public QWidget
{
    Q_OBJECT
public:
    StepperBar(StepperNotifier *notifier, QWidget *parent = nullptr);

    // Lays the steps out for `options` (kept by the caller for the bar's life).
    void build(const StepperAOptions &options);
    // Redraws for the notifier's state: colours, titles, the outline clock
    // from 0, and the scroll.
    void refresh();

    qreal lineLength() const { return m_lineLength; }
    QScrollArea *scrollArea() const { return m_scroll; }
    const QList<StepBox *> &boxes() const { return m_boxes; }
    const QList<StepperLine *> &lines() const { return m_lines; }
    const QList<QLabel *> &titles() const { return m_titles; }
    // Where refresh() scrolls the row to (before the scroll bar's clamp).
    int scrollTarget() const { return m_scrollTarget; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void getStepScrollController();

    StepperNotifier *m_notifier;
    const StepperAOptions *m_options = nullptr;
    QScrollArea *m_scroll;
    QList<StepBox *> m_boxes;
    QList<StepperLine *> m_lines;
    QList<QLabel *> m_titles;
    qreal m_lineLength = 0;
    int m_scrollTarget = 0;
};

} // namespace ui

#pragma once
// The clock of a painted animation: runs from 0 to 1 over one cycle, again
// and again or once, only while its widget is shown, and repaints the widget
// at every tick. A hidden widget costs no timer.
#include <QObject>

class QVariantAnimation;
class QWidget;

namespace ui {

class ShownClock : public QObject
{
    Q_OBJECT
public:
    // Owned by `widget`.
    ShownClock(QWidget *widget, int cycleMs, bool repeat);

    qreal value() const { return m_t; }
    bool isRunning() const;
    // Stops the clock for good at `t` (the widget still paints that frame).
    void hold(qreal t);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_widget;
    QVariantAnimation *m_animation;
    qreal m_t = 0;
    bool m_repeat;
    bool m_held = false;
};

} // namespace ui

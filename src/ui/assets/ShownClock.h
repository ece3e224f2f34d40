#pragma once
// The clock of a painted animation: runs from 0 to 1 over one cycle, again
// and again or once, only while its widget is shown, and repaints the widget
// at every tick. A hidden widget costs no timer; shown again, the clock goes
// on from where it was.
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
    // Stops at the present value until resume().
    void pause();
    // Runs on from the present value (once the widget is shown).
    void resume();
    // Runs from 0 again (once the widget is shown).
    void restart();

signals:
    void ticked(qreal value);
    // A clock that runs once reached its end (not sent by hold()).
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runIfShown();

    QWidget *m_widget;
    QVariantAnimation *m_animation;
    qreal m_t = 0;
    bool m_repeat;
    bool m_held = false;
};

} // namespace ui

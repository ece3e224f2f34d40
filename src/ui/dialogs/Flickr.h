#pragma once
// The two-dot loading animation: a primary and an on-background dot swap
// places every second, on a repeating 2 s clock that runs while shown.
#include <QWidget>

#include <array>

namespace ui {

class ShownClock;

class Flickr : public QWidget
{
    Q_OBJECT
public:
    explicit Flickr(qreal size, QWidget *parent = nullptr);

    struct Dot
    {
        bool primary; // else the on-background colour
        qreal x;      // horizontal offset from the centre
        bool shown;
    };
    // The four dots at clock value t, bottom to top.
    static std::array<Dot, 4> dots(qreal t, qreal size);
    // The standard "ease" curve (cubic Bezier (0.25, 0.1), (0.25, 1.0)).
    static qreal ease(qreal x);

    qreal clock() const;
    bool isRunning() const;
    // Stops the clock for good at t (still renders).
    void setClock(qreal t);

    // Clock length for new instances (2000 ms unless a test changes it).
    static void setCycleMs(int ms);
    static int cycleMs();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    ShownClock *m_clock;
};

} // namespace ui

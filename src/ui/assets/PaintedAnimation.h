#pragma once
// The program's animations, painted: "loading" (turning arc), "no_data"
// (empty tray with a floating dot), "on_transaction" (widening rings),
// "transaction_done" (circle and tick), "error" (circle and cross), "wave_dot"
// (three bouncing dots).
// Each cycle lasts a fixed time; a non-repeating one stops on its last frame.
#include <QWidget>

#include <optional>

namespace ui {

class ShownClock;

class PaintedAnimation : public QWidget
{
    Q_OBJECT
public:
    PaintedAnimation(const QString &name, int height, int width, bool repeat, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    qreal progress() const;
    // Draws the frame at `t` (0..1) and stops the clock for good; for still
    // renders.
    void setProgress(qreal t);
    int cycleMs() const;

    // Cycle length used for new animations instead of their own (tests).
    static void setCycleOverride(std::optional<int> ms);

    QSize sizeHint() const override { return m_size; }

signals:
    // A non-repeating animation reached its last frame.
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QSize m_size;
    ShownClock *m_clock = nullptr;
};

} // namespace ui

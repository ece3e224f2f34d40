#pragma once
// The success and error toasts. At most one is on screen: a new one removes
// the old at once. A toast grows in around its centre (elastic, 1 s), starts
// fading after 3 s and is gone after 4 s; it takes no pointer input, so
// clicks reach what lies under it.
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace ui {

struct ToastTimings
{
    int growMs = 1000;
    int fadeStartMs = 3000;
    int goneMs = 4000;
};

class ToastWidget : public QWidget
{
    Q_OBJECT
public:
    ToastWidget(QWidget *window, const QString &message, const QColor &color);

    QString message() const { return m_message; }
    QColor color() const { return m_color; }
    qreal scale() const { return m_scale; }
    qreal opacity() const { return m_opacity; }
    // The coloured box, in the widget's coordinates.
    QRect boxRect() const;
    // Places the toast at the top centre of its window.
    void place();
    // Jumps the toast's clock (still renders).
    void freezeAt(int elapsedMs);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick(int elapsedMs);

    QString m_message;
    QColor m_color;
    QSize m_box;
    qreal m_scale = 0;
    qreal m_opacity = 1;
    QVariantAnimation *m_clock;
};

} // namespace ui

class BrevaneToast
{
public:
    // Shows `message` on the primary colour over the window of `context`
    // (the main window when null). Returns at once.
    static void show(QWidget *context, const QString &message);
    // Shows `message` on the error toast colour.
    static void showError(QWidget *context, const QString &message);

    // The toast on screen, if any.
    static ui::ToastWidget *current();

    static void setTimings(ui::ToastTimings timings);
    static ui::ToastTimings timings();

    static inline const QColor kErrorColor = QColor::fromRgba(0xFFEC3A6C);
};

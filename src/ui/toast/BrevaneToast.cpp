/*
 * Shows one short message at a time over a window. The public calls choose a colour and end in
 * showToast(), which replaces the current toast with a new ToastWidget, a child of the window. The
 * widget's animation then drives it: each value is the elapsed time in ms, tick() turns it into
 * scale and opacity, paintEvent() draws with them, and the end of the animation deletes the
 * widget.
 */
#include "ui/toast/BrevaneToast.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

#include "ui/overlay/OverlayHost.h"
#include "ui/theme/ThemeData.h"

namespace {
// A QPointer, so it turns null by itself when the toast is deleted at the end of its run.
QPointer<ui::ToastWidget> &currentToast()
{
    static QPointer<ui::ToastWidget> toast;
    return toast;
}

ui::ToastTimings &currentTimings()
{
    static ui::ToastTimings t;
    return t;
}

constexpr int kSideGap = 50; // from the window's left and right edges
constexpr int kTopGap = 10;
constexpr int kPadX = 24;
constexpr int kPadY = 12;
constexpr int kRadius = 24;

QFont toastFont()
{
    return brevane_theme::theme().text(brevane_theme::TextRole::bodyMedium).withWeight(500).font();
}

void showToast(QWidget *context, const QString &message, const QColor &color)
{
    QWidget *window = context ? context->window() : nullptr;
    if (!window) {
        if (ui::OverlayHost *host = ui::OverlayHost::primary())
            window = host->window();
    }
    if (!window)
        return;
    // Deleted at once, not with deleteLater(), so the old toast is gone before the new one
    // appears.
    if (QPointer<ui::ToastWidget> &old = currentToast())
        delete old.data(); // its timers go with it
    auto *toast = new ui::ToastWidget(window, message, color);
    currentToast() = toast;
    if (ui::OverlayHost *host = ui::OverlayHost::of(window))
        host->addFloating(toast);
    toast->show();
    toast->raise();
}
} // namespace

namespace ui {

ToastWidget::ToastWidget(QWidget *window, const QString &message, const QColor &color)
    : QWidget(window), m_message(message), m_color(color), m_clock(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    window->installEventFilter(this);
    place();

    const ToastTimings t = BrevaneToast::timings();
    m_clock->setStartValue(0);
    // The end value equals the duration and the easing is linear by default, so the value is the
    // elapsed time. The floor of 1 ms lets a goneMs of 0 still end through finished.
    m_clock->setEndValue(std::max(1, t.goneMs));
    m_clock->setDuration(std::max(1, t.goneMs));
    connect(m_clock, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { tick(v.toInt()); });
    connect(m_clock, &QVariantAnimation::finished, this, &QObject::deleteLater);
    tick(0);
    m_clock->start();
}

void ToastWidget::place()
{
    QWidget *window = parentWidget();
    const int maxText = std::max(10, window->width() - 2 * kSideGap - 2 * kPadX);
    const QFontMetrics fm(toastFont());
    const QRect text = fm.boundingRect(QRect(0, 0, maxText, 10000), Qt::AlignCenter | Qt::TextWordWrap, m_message);
    m_box = QSize(std::max(text.width(), 1) + 2 * kPadX, std::max(text.height(), fm.height()) + 2 * kPadY);
    // Room around the box for the elastic overshoot.
    const int ex = m_box.width() / 5, ey = m_box.height() / 5;
    // The margin is taken back from the position, so the box itself stays centred and kTopGap from
    // the top. In a 1000 px wide window a 248 x 44 box gives a 346 x 60 widget at (327, 2), with
    // the box at (376, 10).
    setGeometry((window->width() - m_box.width()) / 2 - ex, kTopGap - ey, m_box.width() + 2 * ex, m_box.height() + 2 * ey);
}

QRect ToastWidget::boxRect() const
{
    return QRect(QPoint((width() - m_box.width()) / 2, (height() - m_box.height()) / 2), m_box);
}

void ToastWidget::freezeAt(int elapsedMs)
{
    // Stopping before the end does not emit finished, so a frozen toast is not deleted by its
    // clock.
    m_clock->stop();
    tick(elapsedMs);
}

void ToastWidget::tick(int elapsedMs)
{
    const ToastTimings t = BrevaneToast::timings();
    static const QEasingCurve elastic = [] {
        QEasingCurve c(QEasingCurve::OutElastic);
        c.setPeriod(0.4); // a short wobble around full size
        c.setAmplitude(1.0);
        return c;
    }();
    m_scale = t.growMs > 0 ? elastic.valueForProgress(std::clamp(qreal(elapsedMs) / t.growMs, 0.0, 1.0)) : 1.0;
    const int fadeMs = t.goneMs - t.fadeStartMs;
    // With the default timings, 3500 ms gives 1 - 500 / 1000 = 0.5. Without a fade span the toast
    // stays opaque until it is deleted, which also avoids dividing by 0.
    m_opacity = elapsedMs <= t.fadeStartMs || fadeMs <= 0
                    ? 1.0
                    : std::clamp(1.0 - qreal(elapsedMs - t.fadeStartMs) / fadeMs, 0.0, 1.0);
    update();
}

void ToastWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const QPointF c = QRectF(rect()).center();
    // Scaling works from the origin, so the origin is moved to the centre first and back
    // afterwards; otherwise the toast would grow out of its top left corner.
    p.translate(c);
    p.scale(m_scale, m_scale);
    p.translate(-c);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    const QRect box = boxRect();
    p.drawRoundedRect(QRectF(box), kRadius, kRadius);
    p.setPen(Qt::white);
    p.setFont(toastFont());
    p.drawText(box.adjusted(kPadX, kPadY, -kPadX, -kPadY), Qt::AlignCenter | Qt::TextWordWrap, m_message);
}

bool ToastWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The event is passed on, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace ui

void BrevaneToast::show(QWidget *context, const QString &message)
{
    showToast(context, message, brevane_theme::theme().colorScheme.primary);
}

void BrevaneToast::showError(QWidget *context, const QString &message)
{
    showToast(context, message, kErrorColor);
}

ui::ToastWidget *BrevaneToast::current()
{
    return currentToast();
}

void BrevaneToast::setTimings(ui::ToastTimings timings)
{
    currentTimings() = timings;
}

ui::ToastTimings BrevaneToast::timings()
{
    return currentTimings();
}

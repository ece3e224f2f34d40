#include "ui/assets/ShownClock.h"

#include <QEvent>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>

namespace ui {

ShownClock::ShownClock(QWidget *widget, int cycleMs, bool repeat)
    : QObject(widget), m_widget(widget), m_animation(new QVariantAnimation(this)), m_repeat(repeat)
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(std::max(1, cycleMs));
    m_animation->setLoopCount(repeat ? -1 : 1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = v.toReal();
        m_widget->update();
    });
    widget->installEventFilter(this);
}

bool ShownClock::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void ShownClock::hold(qreal t)
{
    m_held = true;
    m_animation->stop();
    m_t = std::clamp(t, 0.0, 1.0);
    m_widget->update();
}

bool ShownClock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget) {
        if (event->type() == QEvent::Show && !m_held && !isRunning() && (m_repeat || m_t < 1.0))
            m_animation->start();
        else if (event->type() == QEvent::Hide)
            m_animation->stop();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui

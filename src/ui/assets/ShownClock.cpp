/*
 * Drives a progress value with a QVariantAnimation and ties its running to the visibility of one
 * widget. An event filter stops the animation on hide and restarts it on show, while m_t keeps the
 * position between runs. Starts go through runIfShown, which respects the m_held flag that hold()
 * and pause() set and resume() and restart() clear.
 */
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
        emit ticked(m_t);
    });
    connect(m_animation, &QVariantAnimation::finished, this, &ShownClock::finished);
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
    emit ticked(m_t);
}

void ShownClock::pause()
{
    m_held = true;
    m_animation->stop();
}

void ShownClock::resume()
{
    m_held = false;
    runIfShown();
}

void ShownClock::restart()
{
    m_held = false;
    m_animation->stop();
    m_t = 0;
    m_widget->update();
    emit ticked(m_t);
    runIfShown();
}

void ShownClock::runIfShown()
{
    // The last test keeps a finished one-shot clock from playing again when its widget is hidden
    // and reshown.
    if (m_held || isRunning() || !m_widget->isVisible() || (!m_repeat && m_t >= 1.0))
        return;
    // Must be read before start(), which rewinds to 0 and can overwrite m_t through valueChanged.
    // A value of 0.4 in a 1500 ms cycle resumes at 600 ms.
    const int from = qRound(m_t * m_animation->duration());
    m_animation->start();
    if (from > 0)
        m_animation->setCurrentTime(from);
}

bool ShownClock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget) {
        if (event->type() == QEvent::Show)
            runIfShown();
        else if (event->type() == QEvent::Hide)
            m_animation->stop();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui

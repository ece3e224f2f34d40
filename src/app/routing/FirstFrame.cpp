/*
 * Delays an action until a window has painted. A temporary event filter spots the next update
 * request and posts the action to the event loop, where it runs after that request has been
 * handled.
 */
#include "app/routing/FirstFrame.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {
void queue(QObject *context, std::function<void()> action)
{
    QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
}

// Waits for the window's next paint request, then queues the action behind it.
class FrameWatcher : public QObject
{
public:
    FrameWatcher(QWidget *window, QObject *context, std::function<void()> action)
        : QObject(window), m_context(context), m_action(std::move(action))
    {
        window->installEventFilter(this);
        window->update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // deleteLater() leaves the filter installed for a while, so the flag keeps a second
        // request from queuing the action again.
        if (event->type() == QEvent::UpdateRequest && !m_done) {
            m_done = true;
            if (m_context)
                queue(m_context, std::move(m_action));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QObject> m_context;
    std::function<void()> m_action;
    bool m_done = false;
};
} // namespace

void afterNextFrame(QWidget *window, QObject *context, std::function<void()> action)
{
    // A hidden window may get no update request, so the action is queued directly. Requests go to
    // the top-level window, hence window->window().
    if (window && window->isVisible())
        new FrameWatcher(window->window(), context, std::move(action));
    else
        queue(context, std::move(action));
}

#pragma once
// A one-shot wait that a new start restarts: the swap tab's 1 s pause after
// the last keystroke before it asks for a quote. Its QTimer is a child, so
// the controller's close stops it.
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class Debounce : public QObject
{
    Q_OBJECT
public:
    explicit Debounce(QObject *parent);

    // The pause of every debounce (1 s; tests make it long and fire by hand).
    static void setInterval(std::chrono::milliseconds interval);
    static std::chrono::milliseconds interval();

    // Forgets a waiting call and waits the pause again before `fire`.
    void start(std::function<void()> fire);
    void cancel();
    bool isActive() const { return m_timer.isActive(); }
    // Runs the waiting call now, as if the pause had passed.
    void fireNow();

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

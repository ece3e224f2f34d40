#pragma once
// The base of every screen controller. The controller registry drives its
// lifecycle: init when it is created (on first lookup), ready after the first
// frame that follows, close when its route leaves the navigation stack; then
// the registry drops it. Timers parented to the controller are stopped on
// close.
//
// A coroutine of a controller takes a guard before its first co_await and
// returns when the guard fails after any co_await:
//
//     auto alive = guard();
//     const QList<Wallet> wallets = co_await dbController()->getAllWallets();
//     if (!alive)
//         co_return; // the route was closed meanwhile
#include <QObject>
#include <QPointer>
#include <QVariant>

class ControllerRegistry;

class Controller : public QObject
{
    Q_OBJECT
public:
    ~Controller() override;

    // True while the controller exists and is not closed.
    class Guard
    {
    public:
        explicit operator bool() const { return m_controller && !m_controller->m_closed; }

    private:
        friend class Controller;
        explicit Guard(Controller *controller) : m_controller(controller) {}
        QPointer<Controller> m_controller;
    };
    Guard guard() { return Guard(this); }

    // The arguments the route was pushed with (invalid when none).
    const QVariant &arguments() const { return m_arguments; }
    bool isReady() const { return m_ready; }
    bool isClosed() const { return m_closed; }

    // Asks the views bound to this controller to draw its state again.
    void update() { emit updated(); }

signals:
    void updated();

protected:
    Controller() = default;
    // Overrides call the base class's step.
    virtual void onInit() {}
    virtual void onReady() {}
    virtual void onClose() {}

private:
    friend class ControllerRegistry;
    void init(QVariant arguments);
    void ready();
    void close();

    QVariant m_arguments;
    bool m_ready = false;
    bool m_closed = false;
};

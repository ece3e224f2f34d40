#pragma once
// Where screen controllers live. A route's binding registers its controllers
// lazily into the route's scope; a controller is built on its first lookup
// (as a rule by its view), inits at once and gets ready after the next frame
// of the frame window. When the navigator removes the route, the scope's
// controllers close (newest first) and are dropped. A lookup finds the newest
// registration of the type, so a route pushed over another of the same kind
// gets its own controllers.
//
// Services that live for the whole run (DBController, ApiService) are not
// here: they are in the Registry (core/common/Registry.h).
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <stdexcept>
#include <typeindex>

#include "app/routing/Controller.h"

class ControllerRegistry
{
public:
    using Factory = std::function<Controller *()>;

    static ControllerRegistry &instance();

    // The controller of type C, built on first lookup. Throws
    // std::logic_error when no open route registered C.
    template <typename C>
    C *find()
    {
        C *controller = static_cast<C *>(lookup(std::type_index(typeid(C)), true));
        if (!controller)
            throw std::logic_error(std::string("No route registered the controller ") + typeid(C).name());
        return controller;
    }
    // Registered and already built; nullptr otherwise (never builds).
    template <typename C>
    C *findBuilt() const
    {
        return static_cast<C *>(const_cast<ControllerRegistry *>(this)->lookup(std::type_index(typeid(C)), false));
    }
    template <typename C>
    bool isRegistered() const
    {
        return indexOf(std::type_index(typeid(C))) >= 0;
    }

    // Route scopes, opened and closed by the navigator.
    int openScope(QVariant arguments);
    void closeScope(int scope);
    void registerLazy(int scope, std::type_index type, Factory factory);

    // Ready steps run after the next frame of this window (at once, queued,
    // while there is none).
    void setFrameWindow(QWidget *window) { m_frameWindow = window; }

private:
    struct Entry
    {
        int scope;
        std::type_index type;
        Factory factory;
        QPointer<Controller> controller;
    };
    struct Scope
    {
        int id;
        QVariant arguments;
    };

    ControllerRegistry() = default;
    int indexOf(std::type_index type) const;
    Controller *lookup(std::type_index type, bool build);

    QList<Entry> m_entries; // oldest first
    QList<Scope> m_scopes;
    QPointer<QWidget> m_frameWindow;
    int m_nextScope = 1;
};

// What a binding registers its route's controllers into.
class BindingScope
{
public:
    BindingScope(ControllerRegistry &registry, int scope) : m_registry(registry), m_scope(scope) {}

    // Registers C, built by `factory` (its default constructor when none) on
    // first lookup.
    template <typename C>
    void lazyPut(std::function<C *()> factory = {})
    {
        ControllerRegistry::Factory make;
        if (factory)
            make = [factory] { return static_cast<Controller *>(factory()); };
        else
            make = [] { return static_cast<Controller *>(new C()); };
        m_registry.registerLazy(m_scope, std::type_index(typeid(C)), std::move(make));
    }

private:
    ControllerRegistry &m_registry;
    int m_scope;
};

// Lookup for views: `auto *controller = findController<HomeController>();`
template <typename C>
C *findController()
{
    return ControllerRegistry::instance().find<C>();
}

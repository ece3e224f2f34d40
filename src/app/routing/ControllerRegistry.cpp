/*
 * Keeps controllers in one list, each entry tied to a type and a route scope. A lookup searches
 * from the newest entry, builds the controller if asked, inits it and schedules its ready step;
 * closing a scope removes its entries and closes what was built.
 */
#include "app/routing/ControllerRegistry.h"

#include <algorithm>

#include "app/routing/FirstFrame.h"

ControllerRegistry &ControllerRegistry::instance()
{
    static ControllerRegistry registry;
    return registry;
}

int ControllerRegistry::openScope(QVariant arguments)
{
    const int id = m_nextScope++;
    m_scopes.append({id, std::move(arguments)});
    return id;
}

void ControllerRegistry::closeScope(int scope)
{
    // Take the scope's entries out first: a close step may look up others.
    QList<Entry> closing;
    // Going backwards keeps the remaining indexes valid after takeAt() and yields the newest
    // first.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries[i].scope == scope)
            closing.append(m_entries.takeAt(i));
    }
    m_scopes.removeIf([scope](const Scope &s) { return s.id == scope; });
    for (Entry &entry : closing) {
        if (!entry.controller)
            continue;
        entry.controller->close();
        // Deferred, because a method of this controller may have caused the close and still be
        // running.
        entry.controller->deleteLater();
    }
}

void ControllerRegistry::registerLazy(int scope, std::type_index type, Factory factory)
{
    m_entries.append({scope, type, std::move(factory), {}});
}

int ControllerRegistry::indexOf(std::type_index type) const
{
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries[i].type == type)
            return int(i);
    }
    return -1;
}

Controller *ControllerRegistry::lookup(std::type_index type, bool build)
{
    const int index = indexOf(type);
    if (index < 0)
        return nullptr;
    if (m_entries[index].controller || !build)
        return m_entries[index].controller;

    const int scope = m_entries[index].scope;
    Controller *controller = m_entries[index].factory();
    // Stored before init, so an onInit() that looks up its own type finds this object and does not
    // build another.
    m_entries[index].controller = controller;
    const auto owner = std::find_if(m_scopes.cbegin(), m_scopes.cend(), [scope](const Scope &s) { return s.id == scope; });
    controller->init(owner != m_scopes.cend() ? owner->arguments : QVariant());
    QPointer<Controller> guard(controller);
    afterNextFrame(m_frameWindow, controller, [guard] {
        if (guard)
            guard->ready();
    });
    return controller;
}

/*
 * Keeps a stack of pages, each with a controller scope and a widget, and shows the last one. A
 * name is looked up before anything changes; then the scope is opened, the binding run and the
 * page built. Pages that leave are disposed of after the new top is shown, because the call may
 * come from a controller or widget of the leaving page.
 */
#include "app/routing/Navigator.h"

#include "app/routing/ControllerRegistry.h"
#include "core/common/Log.h"

namespace {
// Creation order, newest last; the destructor removes its entry, so instance() falls back to the
// navigator before it.
QList<Navigator *> &alive()
{
    static QList<Navigator *> navigators;
    return navigators;
}
} // namespace

Navigator::Navigator(QList<RouteDef> routes, QWidget *parent) : QStackedWidget(parent), m_routes(std::move(routes))
{
    setObjectName(QStringLiteral("navigator"));
    alive().append(this);
}

Navigator::~Navigator()
{
    alive().removeAll(this);
    while (!m_stack.isEmpty())
        dispose(m_stack.takeLast());
}

Navigator *Navigator::instance()
{
    return alive().isEmpty() ? nullptr : alive().last();
}

// The pointer refers into m_routes, which stays unchanged after construction.
const RouteDef *Navigator::findRoute(const QString &name) const
{
    for (const RouteDef &route : m_routes) {
        if (route.name == name)
            return &route;
    }
    Log::write(QStringLiteral("Navigator :: no route named ") + name);
    return nullptr;
}

Navigator::Page Navigator::build(const RouteDef &route, QVariant arguments)
{
    ControllerRegistry &registry = ControllerRegistry::instance();
    // Set before the page is built, since the view's controller lookup schedules its ready step on
    // this window.
    registry.setFrameWindow(window());
    Page page{route.name, registry.openScope(std::move(arguments)), {}};
    BindingScope scope(registry, page.scope);
    // Must precede page(): a view looks up its controller in its constructor, and that throws if
    // the type is not registered.
    if (route.binding)
        route.binding(scope);
    page.widget = route.page();
    page.widget->setObjectName(route.name);
    addWidget(page.widget);
    return page;
}

void Navigator::dispose(Page page)
{
    // Controllers close while their page still exists; both are then deleted later from the event
    // loop.
    ControllerRegistry::instance().closeScope(page.scope);
    if (page.widget) {
        removeWidget(page.widget);
        // Later: the page may be inside one of its own event handlers.
        page.widget->hide();
        page.widget->deleteLater();
    }
}

void Navigator::showTop()
{
    if (m_stack.isEmpty())
        return;
    setCurrentWidget(m_stack.last().widget);
    emit routeChanged(m_stack.last().name);
}

bool Navigator::push(const QString &name, QVariant arguments)
{
    const RouteDef *route = findRoute(name);
    if (!route)
        return false;
    m_stack.append(build(*route, std::move(arguments)));
    showTop();
    return true;
}

bool Navigator::replace(const QString &name, QVariant arguments)
{
    // With "/home" on top, replacing it with "/home" answers false and keeps the current page and
    // its state.
    if (m_stack.isEmpty() || m_stack.last().name == name)
        return false;
    const RouteDef *route = findRoute(name);
    if (!route)
        return false;
    const Page old = m_stack.takeLast();
    m_stack.append(build(*route, std::move(arguments)));
    showTop();
    dispose(old);
    return true;
}

bool Navigator::clearAndPush(const QString &name, QVariant arguments)
{
    const RouteDef *route = findRoute(name);
    if (!route)
        return false;
    // Emptied first so that the new page becomes the only entry; the old ones are disposed of from
    // the top down.
    const QList<Page> old = std::exchange(m_stack, {});
    m_stack.append(build(*route, std::move(arguments)));
    showTop();
    for (qsizetype i = old.size() - 1; i >= 0; --i)
        dispose(old[i]);
    return true;
}

bool Navigator::back()
{
    // From "/home", "/send" the first call leaves "/home"; the next answers false.
    if (m_stack.size() < 2)
        return false;
    const Page old = m_stack.takeLast();
    showTop();
    dispose(old);
    return true;
}

QString Navigator::currentRoute() const
{
    return m_stack.isEmpty() ? QString() : m_stack.last().name;
}

QStringList Navigator::routeStack() const
{
    QStringList names;
    for (const Page &page : m_stack)
        names.append(page.name);
    return names;
}

QWidget *Navigator::currentPage() const
{
    return m_stack.isEmpty() ? nullptr : m_stack.last().widget.data();
}

#pragma once
// The navigation stack of the main window: one page per route, the top one
// shown. Pushing a route opens its scope in the controller registry, runs its
// binding and builds its page; a route that leaves the stack (back, replace,
// clear-and-push) closes its controllers and its page is deleted.
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QVariant>

#include <functional>

class BindingScope;

struct RouteDef
{
    QString name;
    std::function<void(BindingScope &)> binding; // registers the route's controllers
    std::function<QWidget *()> page;             // builds the route's view
};

class Navigator : public QStackedWidget
{
    Q_OBJECT
public:
    explicit Navigator(QList<RouteDef> routes, QWidget *parent = nullptr);
    // Closes the controllers of every route still on the stack.
    ~Navigator() override;

    // The navigator of the main window (the newest one alive).
    static Navigator *instance();

    // Each answers false and changes nothing for a route not in the table.
    bool push(const QString &name, QVariant arguments = {});
    // Replaces the top route; does nothing when the stack is empty or `name`
    // is already the top route.
    bool replace(const QString &name, QVariant arguments = {});
    // Removes every route, then pushes `name`.
    bool clearAndPush(const QString &name, QVariant arguments = {});
    // Removes the top route; the first route of the stack stays.
    bool back();

    QString currentRoute() const;
    QStringList routeStack() const;
    QWidget *currentPage() const;

signals:
    void routeChanged(const QString &name);

private:
    struct Page
    {
        QString name;
        int scope;
        QPointer<QWidget> widget;
    };

    const RouteDef *findRoute(const QString &name) const;
    Page build(const RouteDef &route, QVariant arguments);
    void dispose(Page page);
    void showTop();

    QList<RouteDef> m_routes;
    QList<Page> m_stack;
};

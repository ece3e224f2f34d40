#pragma once
// Watched reads ("streams") of the local store.
//
// A watched operation of Database or DBController takes a listener and returns
// a WatchHandle<T> (std::unique_ptr<Watch<T>>). The subscription lives exactly
// as long as that handle: keep it in a field of whoever started it (a
// controller, a screen) and reset or destroy it to stop. After the handle is
// gone the listener is never called again, so a listener may capture `this`
// of the handle's owner.
//
// Deliveries, always from the event loop (never from inside the call that
// started the watch or from inside a write):
//  - the current result, right after the watch is created;
//  - the fresh result after every committed write that changed a table the
//    query reads: an insert, an update or delete that touched at least one
//    row. A no-op write delivers nothing; a transaction that wrote several
//    tables delivers once per watch, after its commit. Results are not
//    compared with the previous one.
//  - while an imported list is being stored (in one transaction, with pauses
//    for the event loop), deliveries wait and come after its commit;
//  - a run that fails (the database could not be opened, a single-row watch
//    matching more than one row) delivers an event with `error` set and no
//    value; the watch stays and delivers again after the next change.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "core/common/ErrorText.h"

class Database;

template <typename T>
struct WatchEvent
{
    std::optional<T> value; // the result; empty when the run failed
    QString error;          // the failure text when the run failed
    bool isError() const { return !value.has_value(); }
};

class WatchBase : public QObject
{
    Q_OBJECT
public:
    ~WatchBase() override;
    const QStringList &tables() const { return m_tables; }

protected:
    WatchBase(Database *db, QStringList tables);
    Database *database() const { return m_db; }
    // True when the delivery waits for a list being stored; it comes after.
    [[nodiscard]] bool deferred();
    virtual void deliver() = 0;
    static void logListenerError(const QString &what);
    // The listener may destroy the watch: a copy is called, and the caller
    // touches nothing after. An exception must not leave the event loop
    // (that ends the application), so it only reaches the debug log.
    template <typename Listener, typename Event>
    static void callListener(Listener listener, const Event &event)
    {
        try {
            listener(event);
        } catch (const std::exception &e) {
            logListenerError(errorText(e));
        } catch (...) {
            logListenerError(QString());
        }
    }
    // Queues a delivery from the event loop.
    void scheduleDelivery();

private:
    friend class Database;
    Database *m_db;
    QStringList m_tables;
};

template <typename T>
class Watch final : public WatchBase
{
public:
    using Listener = std::function<void(const WatchEvent<T> &)>;
    using Query = std::function<T()>; // throws on failure

    Watch(Database *db, QStringList tables, Query query, Listener listener)
        : WatchBase(db, std::move(tables)), m_query(std::move(query)), m_listener(std::move(listener))
    {
    }

private:
    void deliver() override
    {
        if (!database() || !m_listener || deferred())
            return;
        WatchEvent<T> event;
        try {
            event.value.emplace(m_query());
        } catch (const std::exception &e) {
            event.error = errorText(e);
        }
        callListener(m_listener, event);
    }

    Query m_query;
    Listener m_listener;
};

template <typename T>
using WatchHandle = std::unique_ptr<Watch<T>>;

/*
 * Holds the parts of a watch that do not depend on its result type: leaving the database's list,
 * queueing a delivery, asking whether it must wait, and logging a listener's exception.
 */
#include "store/database/Watch.h"

#include "core/common/Log.h"
#include "store/database/Database.h"

WatchBase::WatchBase(Database *db, QStringList tables) : m_db(db), m_tables(std::move(tables)) {}

WatchBase::~WatchBase()
{
    if (m_db)
        m_db->forgetWatch(this);
}

void WatchBase::scheduleDelivery()
{
    // Queued with this watch as context: dropped when the watch goes first.
    QMetaObject::invokeMethod(
        this, [this] { deliver(); }, Qt::QueuedConnection);
}

bool WatchBase::deferred()
{
    // Without a database nothing is held back.
    return m_db && m_db->deferDelivery(this);
}

void WatchBase::logListenerError(const QString &what)
{
    Log::write(QStringLiteral("Watch Listener Error == ") + what);
}

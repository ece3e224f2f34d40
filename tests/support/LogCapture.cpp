/*
 * Routes Qt's log messages into one shared list while at least one LogCapture lives, and still
 * passes each on to the handler installed before.
 */
#include "support/LogCapture.h"

#include <QMutex>
#include <QtGlobal>

namespace testing_support {

namespace {
QMutex g_mutex;
QStringList g_lines;
int g_active = 0;
QtMessageHandler g_previous = nullptr;

void handler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    {
        QMutexLocker lock(&g_mutex);
        g_lines << msg;
    }
    // Called after the lock is released, so a slow previous handler does not block readers of the
    // list.
    if (g_previous)
        g_previous(type, ctx, msg);
}
} // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&g_mutex);
    // Captures that overlap share one list: only the first clears it, so a later one also sees
    // earlier lines.
    if (g_active++ == 0) {
        g_lines.clear();
        g_previous = qInstallMessageHandler(handler);
    }
}

LogCapture::~LogCapture()
{
    QMutexLocker lock(&g_mutex);
    if (--g_active == 0)
        qInstallMessageHandler(g_previous);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

bool LogCapture::contains(const QString &fragment) const
{
    for (const QString &l : lines())
        if (l.contains(fragment))
            return true;
    return false;
}

} // namespace testing_support

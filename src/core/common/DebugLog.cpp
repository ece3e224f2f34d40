/*
 * Prints each line through qDebug, without the quotes and escapes Qt adds to strings.
 */
#include "core/common/DebugLog.h"

#include <QDebug>

void debugLog(const QString &line)
{
    qDebug().noquote() << line;
}

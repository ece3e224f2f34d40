/*
 * Builds each record as a marked first line with the text below it and passes it to debugLog; req
 * and res redact both parts, e neither.
 */
#include "store/api/Log.h"

#include "core/common/DebugLog.h"
#include "store/api/LogRedaction.h"

void Log::req(const QString &url, const QString &body)
{
    debugLog(QStringLiteral("\u2B06\uFE0F ") + log_redaction::url(url) + QLatin1Char('\n') + log_redaction::body(body));
}

void Log::res(const QString &url, const QString &body)
{
    debugLog(QStringLiteral("\u2B07\uFE0F ") + log_redaction::url(url) + QLatin1Char('\n') + log_redaction::body(body));
}

void Log::e(const QString &tag, const QString &message)
{
    debugLog(QStringLiteral("\U0001F41B ") + tag + QLatin1Char('\n') + message);
}

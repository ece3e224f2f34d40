/*
 * Builds each record as one string and passes it to write(), the one place here that calls qDebug.
 * The HTTP records send url and body through log_redaction and then shorten the body. write() and
 * e() redact nothing, so their callers must keep secrets out.
 */
#include "core/common/Log.h"

#include <QDebug>

#include "core/common/LogRedaction.h"
#include "core/common/OutsideText.h"

void Log::write(const QString &text)
{
    qDebug().noquote() << text;
}

namespace {
// A body is redacted whole, then cut: a cut could split a secret's member
// name from its value.
QString loggedBody(const QString &redacted)
{
    return outside_text::bounded(redacted, outside_text::kMaxLogBody);
}
} // namespace

void Log::req(const QString &url, const QString &body)
{
    // Only the body is cut; a long url is written at full length.
    write(QStringLiteral("\u2B06\uFE0F ") + log_redaction::url(url) + QLatin1Char('\n')
          + loggedBody(log_redaction::body(body)));
}

void Log::res(const QString &url, const QString &body)
{
    write(QStringLiteral("\u2B07\uFE0F ") + log_redaction::url(url) + QLatin1Char('\n')
          + loggedBody(log_redaction::body(body)));
}

void Log::resDecoded(const QString &url, const std::optional<QJsonValue> &body)
{
    write(QStringLiteral("\u2B07\uFE0F ") + log_redaction::url(url) + QLatin1Char('\n')
          + loggedBody(log_redaction::decodedBody(body)));
}

void Log::e(const QString &tag, const QString &message)
{
    write(QStringLiteral("\U0001F41B ") + tag + QLatin1Char('\n') + message);
}

#pragma once
// The wallet's one debug log (there is no log file); every layer writes
// through it, so tests can capture it and nothing reaches it through an
// ad-hoc qDebug. The records of HTTP requests and answers pass their url and
// body through log_redaction first, and a body is then cut to
// outside_text::kMaxLogBody characters with its full length noted; headers
// are never logged.
#include <QJsonValue>
#include <QString>

#include <optional>

class Log
{
public:
    Log() = delete;

    // The text as given: callers never put a secret into it.
    static void write(const QString &text);
    // "⬆️ " + url + line break + body
    static void req(const QString &url, const QString &body);
    // "⬇️ " + url + line break + body
    static void res(const QString &url, const QString &body);
    // The same record for a decoded answer body (log_redaction::decodedBody).
    static void resDecoded(const QString &url, const std::optional<QJsonValue> &body);
    // "🐛 " + tag + line break + message (written as given, like write)
    static void e(const QString &tag, const QString &message);
};

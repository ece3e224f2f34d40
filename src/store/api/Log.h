#pragma once
// Debug-log records of HTTP requests, answers and request errors. The url and
// body pass through log_redaction first; headers are never logged.
#include <QString>

class Log
{
public:
    Log() = delete;

    // "⬆️ " + url + line break + body
    static void req(const QString &url, const QString &body);
    // "⬇️ " + url + line break + body
    static void res(const QString &url, const QString &body);
    // "🐛 " + tag + line break + message (written as given: callers never
    // put a secret into the message)
    static void e(const QString &tag, const QString &message);
};

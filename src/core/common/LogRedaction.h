#pragma once
// Removes secrets from texts before they reach the debug log.
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace log_redaction {

// Written in place of a value that is left out.
inline QString marker()
{
    return QStringLiteral("<hidden>");
}

// Member names whose values never reach the log (compared ignoring case).
const QStringList &secretMembers();

// The url with the value of every query key "apikey" (any case) replaced by
// the marker; every other byte stays as it was.
QString url(const QString &url);

// A JSON body (object or array) with the value of every secret member, at any
// depth, replaced by the marker and printed compactly. A text that is not a
// JSON object or array is kept unless it names a secret member; then the
// whole text is replaced by the marker.
QString body(const QString &body);

// A decoded HTTP answer body as body() treats its printed form (none as
// "null", a text as it stands, anything else as compact JSON), redacted on
// the value itself: a long list is printed once, not printed, parsed and
// printed again.
QString decodedBody(const std::optional<QJsonValue> &body);

} // namespace log_redaction

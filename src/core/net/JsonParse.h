#pragma once
// Parsing an answer from a peer without holding the window: a body above
// kOffThreadBytes (a 30 MiB log list takes about a second to parse) is parsed
// on the work pool; a small one at once, where a round trip to a worker
// would cost more than the parse.
#include <QByteArray>
#include <QByteArrayList>
#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>

namespace net {

struct ParsedJson
{
    QJsonDocument document;
    QJsonParseError error{};
    bool ok() const { return error.error == QJsonParseError::NoError; }
};

inline constexpr qsizetype kOffThreadBytes = 64 * 1024;

[[nodiscard]] ParsedJson parseJsonNow(const QByteArray &body);
// parseJsonNow() of the body, off the UI thread when it is large.
[[nodiscard]] QCoro::Task<ParsedJson> parseJson(QByteArray body);
// The same for a body in pieces (ReplyBody), joined off the UI thread too.
[[nodiscard]] QCoro::Task<ParsedJson> parseJson(QByteArrayList pieces);
// The same for a text message (a WebSocket frame); a large one is also
// encoded to UTF-8 off the UI thread.
[[nodiscard]] QCoro::Task<ParsedJson> parseJson(QString text);

} // namespace net

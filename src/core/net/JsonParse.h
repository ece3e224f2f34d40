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

namespace net {

struct ParsedJson
{
    QJsonDocument document;
    QJsonParseError error{};
};

inline constexpr qsizetype kOffThreadBytes = 64 * 1024;

[[nodiscard]] ParsedJson parseJsonNow(const QByteArray &body);
// parseJsonNow() of a body in pieces (ReplyBody), joined and parsed off the
// UI thread when it is large.
[[nodiscard]] QCoro::Task<ParsedJson> parseJson(QByteArrayList pieces);

} // namespace net

#pragma once
// Parsing an answer from a peer without holding the window: a body above
// kOffThreadBytes (a 30 MiB log list takes about a second to parse) is parsed
// on the work pool; a small one at once, where a round trip to a worker
// would cost more than the parse.
#include <QByteArray>
#include <QByteArrayList>
#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLatin1StringView>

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

// The length in UTF-8 bytes of the string member `key` (-1 when it is none),
// measured without making a QString of it: converting a 30 MiB text only to
// find it too long took 200-900 ms. For a text of ASCII characters, as hex
// is, that is its length in characters.
[[nodiscard]] qint64 stringMemberBytes(const QJsonObject &object, QLatin1StringView key);

} // namespace net

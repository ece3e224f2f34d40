#include "core/net/JsonParse.h"

#include "core/common/Async.h"

namespace net {

ParsedJson parseJsonNow(const QByteArray &body)
{
    ParsedJson out;
    out.document = QJsonDocument::fromJson(body, &out.error);
    return out;
}

QCoro::Task<ParsedJson> parseJson(QByteArrayList pieces)
{
    qsizetype size = 0;
    for (const QByteArray &piece : std::as_const(pieces))
        size += piece.size();
    if (size <= kOffThreadBytes)
        co_return parseJsonNow(pieces.join());
    auto parse = [pieces = std::move(pieces)] { return parseJsonNow(pieces.join()); };
    co_return co_await async::offThread(std::move(parse));
}

} // namespace net

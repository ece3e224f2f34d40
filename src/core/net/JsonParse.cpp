#include "core/net/JsonParse.h"

#include <QCborMap>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QIODevice>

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

namespace {
// Counts what is written to it, keeping the first byte: a CBOR text
// string's head, which says how many bytes of length follow it.
class ByteCounter : public QIODevice
{
public:
    ByteCounter() { open(QIODevice::WriteOnly); }
    qint64 written = 0;
    quint8 first = 0;

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        if (written == 0 && length > 0)
            first = quint8(data[0]);
        written += length;
        return length;
    }
    qint64 readData(char *, qint64) override { return -1; }
};

qint64 headBytes(quint8 first)
{
    switch (first & 0x1f) {
    case 24:
        return 2;
    case 25:
        return 3;
    case 26:
        return 5;
    case 27:
        return 9;
    default:
        return 1;
    }
}
} // namespace

qint64 stringMemberBytes(const QJsonObject &object, QLatin1StringView key)
{
    // A JSON object is a CBOR map inside: the map shares its texts, and
    // writing one as CBOR hands its stored bytes over as they are.
    const QCborValue value = QCborMap::fromJsonObject(object).value(key);
    if (!value.isString())
        return -1;
    ByteCounter counter;
    {
        QCborStreamWriter writer(&counter);
        value.toCbor(writer);
    }
    return counter.written - headBytes(counter.first);
}

} // namespace net

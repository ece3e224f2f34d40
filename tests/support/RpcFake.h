#pragma once
// A tiny JSON-RPC node over HTTP on a free loopback port, for the failure
// paths a real chain will not produce on demand. Each method answers by its
// rule (on()); methods without one answer the fallback (onAny(), by default
// the node error -32601 "method not found"). Every request is recorded. A
// batch (an array of calls) is answered by an array, each call by its rule;
// a call of it that answers silently, with an HTTP status or malformed makes
// the whole exchange answer so.
//
//   RpcFake fake;
//   fake.on("eth_gasPrice", RpcFake::Reply::result("0x3b9aca00"));
//   fake.on("eth_sendRawTransaction", RpcFake::Reply::nodeError(-32000, "nonce too low"));
//   fake.onAny(RpcFake::Reply::silent()); // never answers: for time-outs
//   ... WalletUtil::transferCoin(..., fake.url()) ...
//   fake.lastParams("eth_sendRawTransaction")
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <optional>

#include "support/HttpFake.h"

namespace testing_support {

class RpcFake
{
public:
    struct Reply
    {
        enum class Kind { Result, NodeError, HttpStatus, Malformed, Silent, RawHash };
        Kind kind = Kind::Result;
        QJsonValue value; // the result of a Result reply
        int code = 0;     // node error code or HTTP status
        QString message;
        QByteArray body;

        // {"jsonrpc":"2.0","id":<id>,"result":value}
        static Reply result(QJsonValue value);
        // {"jsonrpc":"2.0","id":<id>,"error":{"code":code,"message":message}}
        static Reply nodeError(int code, QString message);
        // An HTTP error status with a plain-text body.
        static Reply httpStatus(int status, QByteArray body = "failure");
        // Status 200 with a body that is not a JSON-RPC answer.
        static Reply malformed(QByteArray body = "this is not json");
        // Reads the request and never answers.
        static Reply silent();
        // The Keccak-256 of the raw transaction in the first parameter, as a
        // node answers "eth_sendRawTransaction".
        static Reply rawHash();
    };

    struct Request
    {
        QString method;
        QJsonArray params;
    };

    RpcFake();
    RpcFake(const RpcFake &) = delete;
    RpcFake &operator=(const RpcFake &) = delete;

    QString url() const { return m_http.url(QStringLiteral("/")); } // http://127.0.0.1:<port>/

    void on(const QString &method, Reply reply);
    // The reply worked out from each call's parameters.
    void on(const QString &method, std::function<Reply(const QJsonArray &params)> rule);
    void onAny(Reply reply);
    // A batch of more calls is refused whole, with one error object (code
    // -32600) instead of the array, as some nodes do.
    void refuseBatchesAbove(int calls) { m_batchLimit = calls; }

    QList<Request> requests() const { return m_requests; }
    QStringList methods() const; // in the order called
    int count(const QString &method) const;
    QJsonArray lastParams(const QString &method) const; // empty when never called
    // The calls each exchange carried, in order: 1 for a single call.
    QList<int> exchangeSizes() const { return m_exchangeSizes; }
    void clearRequests()
    {
        m_requests.clear();
        m_exchangeSizes.clear();
    }

private:
    HttpFake::Reply handle(const QByteArray &body);
    // One call's answer object; none (with `exchange` set) when the call
    // answers the exchange itself (silent, HTTP status, malformed).
    std::optional<QJsonObject> answer(const QJsonObject &request, std::optional<HttpFake::Reply> &exchange);

    HttpFake m_http;
    QHash<QString, std::function<Reply(const QJsonArray &)>> m_rules;
    int m_batchLimit = std::numeric_limits<int>::max();
    QList<int> m_exchangeSizes;
    Reply m_fallback = Reply::nodeError(-32601, QStringLiteral("method not found"));
    QList<Request> m_requests;
};

} // namespace testing_support

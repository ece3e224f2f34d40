#pragma once
// A node in front of the profile's own chain for the failure paths of the
// stake tab and the node screen: it forwards every call, and as scripted
// answers the receipts of the transactions sent through it as failed
// (status 0), answers a send with another hash than the transaction's own,
// refuses every gas estimate, or holds contract reads for a while.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include <memory>

#include "core/eth/JsonRpcClient.h"
#include "support/HttpFake.h"

namespace stake_test {

class StakeNodeProxy
{
public:
    enum class Mode { Forward, FailReceipts, ForeignHash, RefuseEstimates };
    static inline const QString kForeignHash = QStringLiteral("0x") + QString(64, u'e');
    static inline const QString kRefusal = QStringLiteral("the estimate is refused here");

    explicit StakeNodeProxy(QString target) : m_state(std::make_shared<State>())
    {
        m_state->target = std::move(target);
        std::shared_ptr<State> state = m_state;
        m_http.routeUnmatchedAsync(
            [state](testing_support::HttpFake::Request request) { return forward(state, std::move(request)); });
    }

    QString url() const { return m_http.url(QStringLiteral("/")); }
    void setMode(Mode mode) { m_state->mode = mode; }
    // Holds each contract read (eth_call) this long before answering it.
    void setCallDelayMs(int ms) { m_state->callDelayMs = ms; }
    // Transactions sent through the proxy.
    int sent() const { return int(m_state->sent.size()); }
    // Contract reads the chain has answered (the answer may still be held).
    int reads() const { return m_state->reads; }

private:
    struct State
    {
        QString target;
        Mode mode = Mode::Forward;
        int callDelayMs = 0;
        int reads = 0;
        QSet<QString> sent; // lower case
    };

    static QCoro::Task<testing_support::HttpFake::Reply> forward(std::shared_ptr<State> state,
                                                                 testing_support::HttpFake::Request request)
    {
        const QJsonObject call = QJsonDocument::fromJson(request.body).object();
        const QString method = call.value(QStringLiteral("method")).toString();
        const QJsonArray params = call.value(QStringLiteral("params")).toArray();
        QJsonObject answer{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                           {QStringLiteral("id"), call.value(QStringLiteral("id"))}};
        if (method == QLatin1String("eth_estimateGas") && state->mode == Mode::RefuseEstimates) {
            answer.insert(QStringLiteral("error"),
                          QJsonObject{{QStringLiteral("code"), -32000}, {QStringLiteral("message"), kRefusal}});
            co_return testing_support::HttpFake::Reply::json(answer);
        }
        try {
            QJsonValue result = co_await eth::JsonRpcClient(QUrl(state->target)).call(method, params);
            if (method == QLatin1String("eth_call"))
                ++state->reads;
            if (method == QLatin1String("eth_sendRawTransaction")) {
                state->sent.insert(result.toString().toLower());
                if (state->mode == Mode::ForeignHash)
                    result = kForeignHash;
            } else if (method == QLatin1String("eth_getTransactionReceipt") && state->mode == Mode::FailReceipts
                       && result.isObject() && state->sent.contains(params.at(0).toString().toLower())) {
                QJsonObject receipt = result.toObject();
                receipt.insert(QStringLiteral("status"), QStringLiteral("0x0"));
                result = receipt;
            }
            answer.insert(QStringLiteral("result"), result);
        } catch (const std::exception &e) {
            answer.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), -32000},
                                                               {QStringLiteral("message"), QString::fromUtf8(e.what())}});
        }
        auto reply = testing_support::HttpFake::Reply::json(answer);
        if (method == QLatin1String("eth_call"))
            reply.delayMs = state->callDelayMs;
        co_return reply;
    }

    std::shared_ptr<State> m_state;
    testing_support::HttpFake m_http;
};

} // namespace stake_test

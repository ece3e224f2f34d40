#include "support/LossyNode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "core/eth/JsonRpcClient.h"

namespace testing_support {

struct LossyNode::State
{
    QString target;
    Loss loss = Loss::None;
    QStringList sent;
};

namespace {
QCoro::Task<HttpFake::Reply> forward(std::shared_ptr<LossyNode::State> state, HttpFake::Request request)
{
    const QJsonObject call = QJsonDocument::fromJson(request.body).object();
    const QString method = call.value(QStringLiteral("method")).toString();
    const QJsonArray params = call.value(QStringLiteral("params")).toArray();
    QJsonObject answer{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("id"), call.value(QStringLiteral("id"))}};
    if (method == QLatin1String("eth_sendRawTransaction") && state->loss == LossyNode::Loss::Refusal) {
        answer.insert(QStringLiteral("error"),
                      QJsonObject{{QStringLiteral("code"), -32000}, {QStringLiteral("message"), LossyNode::kRefusal}});
        co_return HttpFake::Reply::json(answer);
    }
    try {
        // Its own wait is the usual one, whatever the test gives the wallet.
        QJsonValue result = co_await eth::JsonRpcClient(QUrl(state->target), std::chrono::seconds(60)).call(method, params);
        if (method == QLatin1String("eth_sendRawTransaction")) {
            state->sent << result.toString().toLower();
            switch (state->loss) {
            case LossyNode::Loss::None:
            case LossyNode::Loss::Refusal:
                break;
            case LossyNode::Loss::BadGateway:
                co_return HttpFake::Reply::text("Bad Gateway", "text/plain", 502);
            case LossyNode::Loss::Silence:
                co_return HttpFake::Reply::silent();
            case LossyNode::Loss::ForeignHash:
                result = LossyNode::kForeignHash;
                break;
            }
        }
        answer.insert(QStringLiteral("result"), result);
    } catch (const std::exception &e) {
        answer.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), -32000},
                                                           {QStringLiteral("message"), QString::fromUtf8(e.what())}});
    }
    co_return HttpFake::Reply::json(answer);
}
} // namespace

LossyNode::LossyNode(QString target) : m_state(std::make_shared<State>())
{
    m_state->target = std::move(target);
    std::shared_ptr<State> state = m_state;
    m_http.routeUnmatchedAsync([state](HttpFake::Request request) { return forward(state, std::move(request)); });
}

void LossyNode::setLoss(Loss loss)
{
    m_state->loss = loss;
}

QStringList LossyNode::sent() const
{
    return m_state->sent;
}

ShortRpcTimeout::ShortRpcTimeout(std::chrono::milliseconds timeout) : m_usual(eth::JsonRpcClient::defaultTimeout())
{
    eth::JsonRpcClient::setDefaultTimeout(timeout);
}

ShortRpcTimeout::~ShortRpcTimeout()
{
    eth::JsonRpcClient::setDefaultTimeout(m_usual);
}

const char *lossName(LossyNode::Loss loss)
{
    switch (loss) {
    case LossyNode::Loss::None:
        return "answered";
    case LossyNode::Loss::BadGateway:
        return "HTTP 502";
    case LossyNode::Loss::Silence:
        return "no answer";
    case LossyNode::Loss::ForeignHash:
        return "another hash";
    case LossyNode::Loss::Refusal:
        return "refused";
    }
    return "";
}

} // namespace testing_support

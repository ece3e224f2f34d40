#include "support/LossyNode.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "core/crypto/Digest.h"
#include "core/eth/Hex.h"
#include "core/eth/JsonRpcClient.h"
#include "support/ChainRelay.h"

namespace testing_support {

struct LossyNode::State
{
    QString target;
    Loss loss = Loss::None;
    QStringList sent;
};

namespace {
QJsonObject errorObject(int code, const QString &message)
{
    return QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
}

// Waits until the chain has a receipt for `hash`, mining a block when none
// comes at once (a test may hold the chain's miner).
QCoro::Task<void> untilMined(eth::JsonRpcClient chain, QString hash)
{
    for (int round = 0;; ++round) {
        const QJsonValue receipt = co_await chain.call(QStringLiteral("eth_getTransactionReceipt"), QJsonArray{hash});
        if (receipt.isObject())
            co_return;
        if (round == 0)
            (void)co_await chain.call(QStringLiteral("evm_mine")); // its answer tells nothing
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
}

QCoro::Task<HttpFake::Reply> forward(std::shared_ptr<LossyNode::State> state, HttpFake::Request request)
{
    const QJsonObject call = QJsonDocument::fromJson(request.body).object();
    const bool send = call.value(QStringLiteral("method")).toString() == QLatin1String("eth_sendRawTransaction");
    QJsonObject answer{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("id"), call.value(QStringLiteral("id"))}};
    if (send && state->loss == LossyNode::Loss::Refusal) {
        answer.insert(QStringLiteral("error"), errorObject(-32000, LossyNode::kRefusal));
        co_return HttpFake::Reply::json(answer);
    }
    if (send && state->loss == LossyNode::Loss::Dropped) {
        const QString raw = call.value(QStringLiteral("params")).toArray().at(0).toString();
        answer.insert(QStringLiteral("result"), eth::toHex(crypto::keccak256(eth::fromHex(raw))));
        co_return HttpFake::Reply::json(answer);
    }
    QJsonObject relayed = co_await relayCall(state->target, call);
    if (!send || !relayed.contains(QStringLiteral("result")))
        co_return HttpFake::Reply::json(relayed);
    const QString hash = relayed.value(QStringLiteral("result")).toString();
    state->sent << hash.toLower();
    switch (state->loss) {
    case LossyNode::Loss::None:
    case LossyNode::Loss::Refusal:
    case LossyNode::Loss::Dropped:
        break;
    case LossyNode::Loss::BadGateway:
        co_return HttpFake::Reply::text("Bad Gateway", "text/plain", 502);
    case LossyNode::Loss::Silence:
        co_return HttpFake::Reply::silent();
    case LossyNode::Loss::ForeignHash:
        relayed.insert(QStringLiteral("result"), LossyNode::kForeignHash);
        break;
    case LossyNode::Loss::AlreadyKnown:
        answer.insert(QStringLiteral("error"), errorObject(-32000, QStringLiteral("already known")));
        co_return HttpFake::Reply::json(answer);
    case LossyNode::Loss::GatewayTimeout:
        answer.insert(QStringLiteral("error"), errorObject(-32603, QStringLiteral("upstream request timed out")));
        co_return HttpFake::Reply::json(answer, 504);
    case LossyNode::Loss::NonceTooLowOnceMined:
        co_await untilMined(eth::JsonRpcClient(QUrl(state->target), std::chrono::seconds(60)), hash);
        answer.insert(QStringLiteral("error"), errorObject(-32000, QStringLiteral("nonce too low")));
        co_return HttpFake::Reply::json(answer);
    }
    co_return HttpFake::Reply::json(relayed);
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
    case LossyNode::Loss::AlreadyKnown:
        return "already known";
    case LossyNode::Loss::GatewayTimeout:
        return "HTTP 504 with an error object";
    case LossyNode::Loss::NonceTooLowOnceMined:
        return "nonce too low once mined";
    case LossyNode::Loss::Dropped:
        return "dropped";
    }
    return "";
}

} // namespace testing_support

#include "core/eth/LogStream.h"

#include <QJsonArray>
#include <QPointer>

#include <exception>

#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/eth/RpcSocket.h"

namespace eth {

QJsonObject LogFilter::toJson(bool withFromBlock) const
{
    QJsonObject filter{{QStringLiteral("address"), address}, {QStringLiteral("topics"), QJsonArray{QJsonArray{topic}}}};
    if (withFromBlock)
        filter.insert(QStringLiteral("fromBlock"), fromBlock);
    return filter;
}

struct LogSubscription::State
{
    JsonRpcClient client;
    LogFilter filter;
    OnLog onLog;
    OnError onError;
    bool cancelled = false;
    bool live = false;
    QString id;
    QPointer<RpcSocket> socket;
};

namespace {

void report(const std::shared_ptr<LogSubscription::State> &d, const QString &error)
{
    if (!d->cancelled && d->onError)
        d->onError(error);
}

QCoro::Task<void> run(std::shared_ptr<LogSubscription::State> d)
{
    try {
        const QString method = QStringLiteral("eth_getLogs");
        const QJsonArray params{d->filter.toJson(true)};
        const QJsonValue history = co_await d->client.call(method, params);
        const QJsonArray logs = history.toArray();
        for (const QJsonValue &log : logs) {
            if (d->cancelled)
                co_return;
            d->onLog(log.toObject());
        }
    } catch (const std::exception &error) {
        report(d, QString::fromLatin1("eth_getLogs: ") + errorText(error));
    }
    if (d->cancelled)
        co_return;

    RpcSocket *socket = d->client.socket();
    if (!socket) {
        report(d, QString::fromLatin1("eth_subscribe: this client has no socket"));
        co_return;
    }
    d->socket = socket;
    std::weak_ptr<LogSubscription::State> weak = d;
    auto onResult = [weak](const QJsonValue &result) {
        if (const auto state = weak.lock(); state && !state->cancelled)
            state->onLog(result.toObject());
    };
    auto onEnded = [weak] {
        if (const auto state = weak.lock())
            state->live = false;
    };
    try {
        QJsonArray params;
        params.append(QString::fromLatin1("logs"));
        params.append(d->filter.toJson(false));
        const QString id = co_await socket->subscribe(params, std::move(onResult), std::move(onEnded));
        d->id = id;
        if (!d->cancelled)
            d->live = true;
        else if (d->socket) // cancelled while the subscription was on its way
            co_await d->socket->unsubscribe(id);
    } catch (const std::exception &error) {
        report(d, QString::fromLatin1("eth_subscribe: ") + errorText(error));
    }
}

} // namespace

QCoro::Task<void> LogSubscription::cancel()
{
    std::shared_ptr<State> state = d;
    state->cancelled = true;
    if (!state->live || !state->socket)
        co_return;
    state->live = false;
    co_await state->socket->unsubscribe(state->id);
}

bool LogSubscription::isCancelled() const
{
    return d->cancelled;
}

bool LogSubscription::isLive() const
{
    return d->live;
}

std::shared_ptr<LogSubscription> streamLogs(JsonRpcClient client, LogFilter filter, LogSubscription::OnLog onLog,
                                            LogSubscription::OnError onError)
{
    auto state = std::make_shared<LogSubscription::State>(LogSubscription::State{
        std::move(client), std::move(filter), std::move(onLog), std::move(onError), false, false, {}, {}});
    async::startDetached(run(state), QStringLiteral("Log stream"));
    return std::make_shared<LogSubscription>(state);
}

} // namespace eth

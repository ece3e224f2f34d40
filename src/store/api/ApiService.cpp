#include "store/api/ApiService.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <exception>

#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/LogRedaction.h"
#include "core/common/OutsideText.h"
#include "core/net/ExchangeLimits.h"
#include "core/net/NetworkManager.h"
#include "core/net/ReplyBody.h"
#include "core/net/ReplyEnd.h"
#include "core/net/WebAddress.h"
#include "store/api/HttpBody.h"

namespace {

const QString kGetTag = QStringLiteral("GET_API_ERR");
const QString kPostTag = QStringLiteral("POST_API_ERR");
const QByteArray kContentType = QByteArrayLiteral("application/json; charset=utf-8");

} // namespace

ApiService::ApiService(QObject *parent) : ApiService(kDefaultTimeout, parent) {}

ApiService::ApiService(std::chrono::milliseconds timeout, QObject *parent) : QObject(parent), m_timeout(timeout) {}

ApiService::~ApiService()
{
    // Abort its requests so every waiting one resumes with a failure instead
    // of waiting forever (one made in this same turn is never sent). A
    // waiter resumed here may ask again at once: that request fails without
    // a reply, which the manager would keep unanswered.
    m_closing = true;
    for (const QPointer<QNetworkReply> &reply : std::exchange(m_replies, {}))
        net::abort(reply);
}

QCoro::Task<ApiService::Answer> ApiService::send(QByteArray verb, QString url, QByteArray body, Headers headers,
                                                 qint64 maxBodyBytes, std::optional<std::chrono::milliseconds> timeout)
{
    if (m_closing)
        co_return Answer{};
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, kContentType);
    request.setRawHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("keep-alive"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    if (verb == "POST")
        request.setHeader(QNetworkRequest::ContentLengthHeader, qlonglong(body.size()));
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());

    net::NetworkManager *network = net::NetworkManager::forThisThread();
    QPointer<QNetworkReply> reply = verb == "POST" ? network->post(request, body) : network->get(request);
    m_replies.removeIf([](const QPointer<QNetworkReply> &sent) { return !sent || sent->isFinished(); });
    m_replies.append(reply);
    const net::ExchangeLimits limits(reply.data(), timeout ? std::min(*timeout, m_timeout) : m_timeout);
    // Taken off the reply a piece per turn as it arrives, up to its cap: one
    // read of a history list of megabytes held the window for tens of
    // milliseconds.
    net::ReplyBody received(reply.data(), std::min(maxBodyBytes, kMaxBodyBytes));

    co_await net::ended(reply);
    // Only locals from here on: the service may be gone.

    Answer answer;
    answer.timedOut = limits.timedOut();
    if (!reply)
        co_return answer;
    // Cancelled (time-out, over its cap): handled as a failed request.
    if (reply->error() != QNetworkReply::OperationCanceledError) {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        answer.body = co_await received.take();
    }
    if (!reply) // gone while its body was read (the service closing): failed
        co_return Answer{};
    reply->deleteLater();
    if (received.tooLarge()) // over its cap once read: failed
        co_return Answer{};
    co_return answer;
}

void ApiService::logAnswer(const QString &url, const std::optional<QJsonValue> &body, AnswerLog answerLog)
{
    if (answerLog == AnswerLog::Hidden)
        Log::res(url, log_redaction::marker());
    else
        Log::resDecoded(url, body);
}

QCoro::Task<std::optional<QJsonValue>> ApiService::decodeAndLog(Answer answer, QString url, AnswerLog answerLog)
{
    // Nothing to read: answered at once, so a waiter resumed by the service's
    // end still sees the failure before the service is gone.
    if (answer.body.isEmpty()) {
        logAnswer(url, std::nullopt, answerLog);
        co_return std::nullopt;
    }
    // A history list's answer takes tens of milliseconds to read and print.
    auto work = [pieces = std::move(answer.body), contentType = answer.contentType, url, answerLog] {
        std::optional<QJsonValue> decoded = http_body::decode(pieces.join(), contentType);
        logAnswer(url, decoded, answerLog);
        return decoded;
    };
    co_return co_await async::offThread(std::move(work));
}

QCoro::Task<std::optional<QJsonValue>> ApiService::getRequest(QString url, AnswerLog answerLog, qint64 maxBodyBytes)
{
    if (!net::isWebUrl(QUrl(url))) {
        Log::write(QStringLiteral("Error In Get Request == invalid URL"));
        co_return std::nullopt;
    }
    Log::req(url, QString());
    const Answer answer = co_await send(QByteArrayLiteral("GET"), url, QByteArray(), Headers(), maxBodyBytes);
    try {
        std::optional<QJsonValue> body = co_await decodeAndLog(answer, url, answerLog);
        if (answer.status != 200)
            co_return std::nullopt;
        co_return body;
    } catch (const std::exception &error) {
        Log::write(QStringLiteral("Error In Get Request == ") + errorText(error));
    }
    co_return std::nullopt;
}

Result ApiService::readEnvelope(int status, const std::optional<QJsonValue> &body, const QString &tag)
{
    if (status != 200)
        return Result::serverError();
    QString error;
    if (!body || !body->isObject()) {
        error = QStringLiteral("the answer is not a map");
    } else {
        const QJsonObject envelope = body->toObject();
        const QJsonValue status = envelope.value(QLatin1String("status"));
        const QJsonValue message = envelope.value(QLatin1String("message"));
        if (!status.isBool())
            error = QStringLiteral("member status is missing or not a boolean");
        else if (!message.isString())
            error = QStringLiteral("member message is missing or not a text");
        else if (status.toBool())
            return Result{true, outside_text::bounded(message.toString()), envelope.value(QLatin1String("data"))};
        else
            return Result{false, outside_text::bounded(message.toString()), QJsonValue(QJsonValue::Undefined)};
    }
    Log::e(tag, error);
    return Result::serverError();
}

QCoro::Task<Result> ApiService::newGetRequest(QString url, Headers headers, AnswerLog answerLog,
                                              std::optional<std::chrono::milliseconds> timeout)
{
    if (!net::isWebUrl(QUrl(url))) {
        Log::e(kGetTag, QStringLiteral("invalid URL"));
        co_return Result::serverError();
    }
    Log::req(url, QString());
    const Answer answer = co_await send(QByteArrayLiteral("GET"), url, QByteArray(), std::move(headers), kMaxBodyBytes,
                                        timeout);
    const std::optional<QJsonValue> decoded = co_await decodeAndLog(answer, url, answerLog);
    Result result = readEnvelope(answer.status, decoded, kGetTag);
    result.httpStatus = answer.status;
    result.timedOut = answer.timedOut;
    co_return result;
}

QCoro::Task<Result> ApiService::postRequest(QString url, QString body, Headers headers, AnswerLog answerLog,
                                            std::optional<std::chrono::milliseconds> timeout)
{
    if (!net::isWebUrl(QUrl(url))) {
        Log::e(kPostTag, QStringLiteral("invalid URL"));
        co_return Result::serverError();
    }
    Log::req(url, body);
    const Answer answer = co_await send(QByteArrayLiteral("POST"), url, body.toUtf8(), std::move(headers), kMaxBodyBytes,
                                        timeout);
    const std::optional<QJsonValue> decoded = co_await decodeAndLog(answer, url, answerLog);
    Result result = readEnvelope(answer.status, decoded, kPostTag);
    result.httpStatus = answer.status;
    result.timedOut = answer.timedOut;
    co_return result;
}

#pragma once
// The one client for JSON requests over HTTP that are not JSON-RPC (the
// maker's API, token server, explorers, price and staking pool APIs, NFT
// metadata, the IP service). Created once at start-up and put in the Registry.
//
// Every request: a time-out over the whole exchange (60 s unless a test
// injects another), redirects followed up to 5, "application/json;
// charset=utf-8" as the content type (GET included), keep-alive. No retry, no
// cache, no queue; any number of requests may be in flight. Nothing throws:
// failures answer none or Result::serverError().
//
// A url that is empty, invalid or not http(s) is never sent (URL builders
// answer "" for a rejected value): it answers like a failed request.
#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

#include "core/models/Enums.h"
#include "core/net/ExchangeLimits.h"
#include "store/api/Result.h"

class QNetworkReply;

class ApiService : public QObject
{
    Q_OBJECT
public:
    using Headers = QMap<QString, QString>;

    // Hidden: the answer's body is a secret (a sign-in token, a key) and is
    // written to the log as a marker only.
    enum class AnswerLog { Shown, Hidden };

    static constexpr std::chrono::milliseconds kDefaultTimeout{60000};
    static constexpr int kMaxRedirects = 5;
    static constexpr qint64 kMaxBodyBytes = net::ExchangeLimits::kMaxBodyBytes;

    explicit ApiService(QObject *parent = nullptr);
    explicit ApiService(std::chrono::milliseconds timeout, QObject *parent = nullptr);
    // Requests still in flight are aborted and answer as failed, as do those
    // their waiters start meanwhile.
    ~ApiService() override;

    std::chrono::milliseconds timeout() const { return m_timeout; }

    // The decoded body (see http_body::decode: JSON when the content type
    // names it, else the text as a string value) of a 200 answer; none for an
    // empty body, any other status, a failed request or a time-out, and for a
    // body above `maxBodyBytes` (at most kMaxBodyBytes).
    [[nodiscard]] QCoro::Task<std::optional<QJsonValue>> getRequest(QString url, AnswerLog answerLog = AnswerLog::Shown,
                                                                    qint64 maxBodyBytes = kMaxBodyBytes);

    // GET of a maker's API envelope, with extra headers. The Result carries
    // the answer's HTTP status (as does postRequest's). `timeout`, when
    // shorter than the service's own, ends this request sooner (a wait's
    // bound).
    [[nodiscard]] QCoro::Task<Result> newGetRequest(QString url, Headers headers = {},
                                                    AnswerLog answerLog = AnswerLog::Shown,
                                                    std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    // POST of `body` (a JSON text) as UTF-8, with its content length and
    // extra headers.
    [[nodiscard]] QCoro::Task<Result> postRequest(QString url, QString body, Headers headers = {},
                                                  AnswerLog answerLog = AnswerLog::Shown,
                                                  std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    // The coin's USD price as decimal text with 18 fraction digits, or none:
    // BRV and BRVN from the maker's API, MATIC from the public price API.
    // Unreadable answers are logged under "FETCH_FIAT_PRICE".
    [[nodiscard]] QCoro::Task<std::optional<QString>> getFiatPrice(Coins coin);

private:
    struct Answer
    {
        int status = 0; // 0: no HTTP answer (failed, aborted, timed out)
        bool timedOut = false;
        QByteArrayList body; // in the pieces it was read in, joined on a worker
        QByteArray contentType;
    };

    [[nodiscard]] QCoro::Task<Answer> send(QByteArray verb, QString url, QByteArray body, Headers headers,
                                           qint64 maxBodyBytes = kMaxBodyBytes,
                                           std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // The decoded body, after its log line is written; both on a worker
    // thread, so they take only values.
    [[nodiscard]] static QCoro::Task<std::optional<QJsonValue>> decodeAndLog(Answer answer, QString url,
                                                                             AnswerLog answerLog);
    [[nodiscard]] static Result readEnvelope(int status, const std::optional<QJsonValue> &body, const QString &tag);
    static void logAnswer(const QString &url, const std::optional<QJsonValue> &body, AnswerLog answerLog);

    std::chrono::milliseconds m_timeout;
    // Its requests still under way (on the thread's one network manager).
    QList<QPointer<QNetworkReply>> m_replies;
    bool m_closing = false;
};

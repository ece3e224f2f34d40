/*
 * Fetches the feed, has it parsed on the work pool and emits a signal when it offers a newer
 * version. The timer and direct callers both enter through checkNow(), which detaches
 * checkAndAnnounce(), and that in turn waits for check(). Each coroutine holds a guarded pointer
 * to the object and tests it after a wait, because the object may be destroyed meanwhile.
 */
#include "app/update/UpdateCheck.h"

#include <QJsonValue>
#include <QPointer>
#include <QTimer>

#include <exception>

#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "store/api/ApiService.h"

namespace {
constexpr std::chrono::milliseconds kFeedTimeout{30000};
const QString kTag = QStringLiteral("Update Check :: ");

struct FeedReading
{
    std::optional<AppCastItem> newer;
    QString error; // why the feed could not be read
};

// Runs on the work pool, so it works only on its arguments and touches no UpdateCheck member.
FeedReading readFeed(QJsonValue feed, const QString &current)
{
    FeedReading reading;
    QString error;
    const std::optional<QList<AppCastItem>> items = appcast::parse(feed.toString().toUtf8(), &error);
    // Frees the feed's text here, on the pool thread, before the versions are compared.
    feed = QJsonValue();
    if (items)
        reading.newer = appcast::newerThan(*items, current);
    else
        reading.error = error;
    return reading;
}
} // namespace

UpdateCheck::UpdateCheck(QString feedUrl, QString currentVersion, QObject *parent)
    : QObject(parent), m_feedUrl(std::move(feedUrl)), m_currentVersion(std::move(currentVersion)),
      m_http(std::make_unique<ApiService>(kFeedTimeout)), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &UpdateCheck::checkNow);
}

UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::setInterval(std::chrono::milliseconds interval)
{
    // Starting a running timer again restarts it, so the first timed check comes one full interval
    // after this call.
    m_timer->start(interval);
}

std::chrono::milliseconds UpdateCheck::interval() const
{
    return m_timer->intervalAsDuration();
}

void UpdateCheck::checkNow()
{
    async::startDetached(checkAndAnnounce(), QStringLiteral("Update Check"));
}

QCoro::Task<void> UpdateCheck::checkAndAnnounce()
{
    QPointer<UpdateCheck> self(this);
    const std::optional<AppCastItem> newer = co_await check();
    if (!self)
        co_return;
    // Counted before the signal, so a slot already sees this check as finished. Checks that found
    // nothing or failed count as well.
    ++self->m_finished;
    if (newer)
        emit self->updateAvailable(*newer);
}

QCoro::Task<std::optional<AppCastItem>> UpdateCheck::check()
{
    QPointer<UpdateCheck> self(this);
    // A copy in the coroutine's frame, still valid for the request if the object goes during the
    // wait.
    const QString url = m_feedUrl;
    std::optional<QJsonValue> body = co_await m_http->getRequest(url);
    if (!self)
        co_return std::nullopt;
    if (!body || !body->isString()) {
        Log::write(kTag + QStringLiteral("no feed at ") + url);
        co_return std::nullopt;
    }
    // A feed may be megabytes: it is read, and let go, on the work pool.
    auto read = [feed = std::move(*body), current = m_currentVersion]() mutable {
        return readFeed(std::move(feed), current);
    };
    body.reset();
    FeedReading reading;
    // An exception from the pool is turned into an error text and logged like a feed that cannot
    // be parsed.
    try {
        reading = co_await async::offThread(std::move(read));
    } catch (const std::exception &error) {
        reading.error = errorText(error);
    }
    if (!self)
        co_return std::nullopt;
    if (!reading.error.isEmpty())
        Log::write(kTag + QStringLiteral("unreadable feed: ") + reading.error);
    // Empty after an error, because readFeed() sets either `newer` or `error`, not both.
    co_return reading.newer;
}

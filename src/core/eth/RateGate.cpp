#include "core/eth/RateGate.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QUrl>

#include <algorithm>

namespace eth {

namespace {
std::chrono::milliseconds g_second{1000};
} // namespace

qint64 RateGate::waitSeconds(std::optional<qint64> retryAfter, int strike)
{
    if (retryAfter)
        return std::clamp<qint64>(*retryAfter, 0, kMaxRetryAfterSeconds);
    qint64 wait = kFirstWaitSeconds;
    for (int i = 1; i < strike && wait < kLongestWaitSeconds; ++i)
        wait *= 2;
    return std::min(wait, kLongestWaitSeconds);
}

namespace {
qint64 now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

std::shared_ptr<RateGate> RateGate::of(const QUrl &url)
{
    static QMutex mutex;
    static QHash<QString, std::weak_ptr<RateGate>> gates;
    const QMutexLocker locked(&mutex);
    const QString key = url.toString();
    if (std::shared_ptr<RateGate> gate = gates.value(key).lock())
        return gate;
    // Gates no client holds any more go as new ones come.
    gates.removeIf([](const auto &entry) { return entry.value().expired(); });
    auto gate = std::make_shared<RateGate>();
    gates.insert(key, gate);
    return gate;
}

void RateGate::close(qint64 seconds)
{
    const qint64 openAt = now() + std::chrono::nanoseconds(g_second * seconds).count();
    qint64 was = m_openAt.load();
    while (was < openAt && !m_openAt.compare_exchange_weak(was, openAt)) {}
}

QCoro::Task<void> RateGate::pass() const
{
    // Closed again meanwhile (another exchange's rate limit): wait on.
    for (qint64 left = m_openAt.load() - now(); left > 0; left = m_openAt.load() - now())
        co_await QCoro::sleepFor(std::chrono::ceil<std::chrono::milliseconds>(std::chrono::nanoseconds(left)));
}

std::chrono::milliseconds RateGate::second()
{
    return g_second;
}

void RateGate::setSecond(std::chrono::milliseconds second)
{
    g_second = second;
}

std::optional<qint64> retryAfterSeconds(const QByteArray &value)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool isCount = false;
    const qint64 count = text.toLongLong(&isCount);
    if (isCount)
        return std::max<qint64>(count, 0);
    // An HTTP date names its zone "GMT", which the RFC 2822 reader takes as
    // an offset only.
    QString date = QString::fromLatin1(text);
    if (date.endsWith(QLatin1String(" GMT")))
        date = date.chopped(4) + QStringLiteral(" +0000");
    const QDateTime at = QDateTime::fromString(date, Qt::RFC2822Date);
    if (!at.isValid())
        return std::nullopt;
    return std::max<qint64>(QDateTime::currentDateTimeUtc().secsTo(at), 0);
}

} // namespace eth

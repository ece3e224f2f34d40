#include "core/eth/RateGate.h"

#include <QCoroTimer>
#include <QDateTime>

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

void RateGate::close(qint64 seconds)
{
    const std::chrono::steady_clock::time_point openAt =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(g_second.count() * seconds);
    m_openAt = std::max(m_openAt, openAt);
}

QCoro::Task<void> RateGate::pass() const
{
    // Closed again meanwhile (another exchange's rate limit): wait on.
    for (auto left = m_openAt - std::chrono::steady_clock::now(); left > left.zero();
         left = m_openAt - std::chrono::steady_clock::now())
        co_await QCoro::sleepFor(std::chrono::ceil<std::chrono::milliseconds>(left));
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

#include "core/eth/FollowWatch.h"

#include <QHash>

#include "core/eth/SentFollow.h"

namespace eth {

namespace {
QHash<QString, int> &watchCounts()
{
    static QHash<QString, int> counts;
    return counts;
}
} // namespace

FollowWatch::FollowWatch(QString hash) : m_hash(hash.toLower())
{
    ++watchCounts()[m_hash];
    // A screen that starts waiting is an opening: its follow reads now.
    nudgeFollow(m_hash);
}

FollowWatch::~FollowWatch()
{
    const auto found = watchCounts().find(m_hash);
    if (found != watchCounts().end() && --*found <= 0)
        watchCounts().erase(found);
}

bool FollowWatch::isWatched(const QString &hash)
{
    return watchCounts().value(hash.toLower()) > 0;
}

} // namespace eth

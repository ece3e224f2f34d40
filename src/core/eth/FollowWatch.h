#pragma once
// A screen that waits for a followed write (the send screen's overlay, the
// key dialog, the mint screen) holds a FollowWatch on its hash for as long
// as it waits. While one is held the follow reads the chain at the receipt
// poller's pace, so the screen moves on within seconds of the chain's end
// instead of at the follow's next spaced-out read.
#include <QString>

namespace eth {

class FollowWatch
{
public:
    explicit FollowWatch(QString hash);
    ~FollowWatch();
    FollowWatch(const FollowWatch &) = delete;
    FollowWatch &operator=(const FollowWatch &) = delete;

    // True while any screen holds a watch on `hash` (of either case).
    [[nodiscard]] static bool isWatched(const QString &hash);

private:
    QString m_hash; // lower case
};

} // namespace eth

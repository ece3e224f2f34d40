#pragma once
// What the wallet last heard of a followed write that it sent again: the
// node's answer to the re-send, and when the same bytes go out next. The
// answer ends nothing (only the chain ends a write that has left); the
// screens that wait for the write show it, so the user knows what is known.
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace eth {

struct FollowWord
{
    QString answer; // the node's answer to the last re-send, short; "" when it took the bytes
    std::chrono::steady_clock::time_point nextSend; // when its nonce group is sent again
};

// The last word of every followed group, by the hash of each member (lower
// case). Lives on the UI thread.
class FollowWords : public QObject
{
    Q_OBJECT
public:
    static FollowWords &instance();

    // The group of `hashes` (every member of one nonce group) was sent again.
    void say(const QStringList &hashes, const FollowWord &word);
    // The chain ended the group: its words go.
    void forget(const QStringList &hashes);
    [[nodiscard]] std::optional<FollowWord> of(const QString &hash) const;

signals:
    // A member's word changed or went (one signal per hash).
    void changed(const QString &hash);
};

// The word as a screen shows it under the notice that the write is followed,
// e.g. "Not yet taken by the node: transaction underpriced; sent again in
// 2 min"; "" when the node took the bytes.
[[nodiscard]] QString followNotice(const FollowWord &word, std::chrono::steady_clock::time_point now);

} // namespace eth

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
    // What the last re-send met.
    enum class Heard {
        Refusal,   // the node refused the bytes, naming a rejection (eth::namesRejection)
        Answer,    // the node answered otherwise: "" when it took the bytes, else a text that refuses nothing
        Unreached, // it, or a read before it, never reached the node: a rate limit, an HTTP error, no connection
                   // or no answer in time
    };
    QString answer; // the last re-send's answer in short, or why it did not reach the node; "" when it took the bytes
    std::chrono::steady_clock::time_point nextSend; // when its nonce group is sent again
    Heard heard = Heard::Refusal;

    // The node refused the bytes: a held form may offer its Cancel, and the
    // writes above it wait behind it (eth::waitedBehind).
    [[nodiscard]] bool refused() const { return heard == Heard::Refusal && !answer.isEmpty(); }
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
    // What else a screen shows of these followed writes changed (what they
    // wait for below them: eth::ReadCounts); their words stay.
    void touch(const QStringList &hashes);
    [[nodiscard]] std::optional<FollowWord> of(const QString &hash) const;

signals:
    // A member's word changed or went, or it was touched (one signal per hash).
    void changed(const QString &hash);
};

// The word as a screen shows it under the notice that the write is followed,
// e.g. "Not yet taken by the node: transaction underpriced; sent again in
// 2 min", or for a try that never reached the node "Its last re-send could
// not reach the node: rate limited (HTTP status 429); sent again at
// 14:05:09"; "" when the node took the bytes.
[[nodiscard]] QString followNotice(const FollowWord &word, std::chrono::steady_clock::time_point now);

} // namespace eth

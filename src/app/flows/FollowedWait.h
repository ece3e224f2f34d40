#pragma once
// What a screen holds while it waits for a followed write (the send screen's
// overlay, the key dialog, the mint screen, the swap's loading dialog): a
// watch on its hash, so that its follow reads the chain at the receipt
// poller's pace and the screen moves on within seconds of the chain's end,
// and the write's last word (the node's answer to its last re-send and when
// it is sent again), the empty nonces below it and the write it waits
// behind, kept up to date for the screen to show under its notice.
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

#include "core/eth/FollowWatch.h"
#include "core/eth/FollowWord.h"
#include "core/eth/WaitsBehind.h"

namespace flows {

class FollowedWait : public QObject
{
    Q_OBJECT
public:
    FollowedWait(QString hash, QObject *parent = nullptr);

    const QString &hash() const { return m_hash; }
    // followedWords of its hash: the last word, e.g. "Not yet taken by the
    // node: transaction underpriced; sent again in 2 min", the empty nonces
    // below it and the write it waits behind; "" when there is none of them.
    const QString &word() const { return m_word; }

signals:
    // The word changed (a new answer, or the countdown moved on).
    void changed();

private:
    void refresh();

    QString m_hash;
    eth::FollowWatch m_watch;
    QString m_word;
    QTimer m_tick; // the countdown, while there is a word
};

// The text a waiting screen shows: its own notice and, on a line of its own,
// the last word ("" when none).
[[nodiscard]] QString withWord(const QString &notice, const QString &word);

// What a write that waits behind another says, e.g. "Waits behind
// 0x1234ab...9f8e7d6c (nonce 3), which the node has not taken: transaction
// underpriced" (plain text: the answer is the node's own).
[[nodiscard]] QString waitsBehindText(const eth::WaitedBehind &behind);
// What a write above empty nonces says, e.g. "Waits for nonce 10-14 below
// it, which no transaction of this account holds yet: the account's next
// writes fill it"; "" for none.
[[nodiscard]] QString waitsForText(const QList<eth::NonceSpan> &empty);

// What a followed write waits for: its last word, the empty nonces below it
// and the write it waits behind.
struct Waits
{
    std::optional<eth::FollowWord> word;
    QList<eth::NonceSpan> empty;
    std::optional<eth::WaitedBehind> behind;
};
// The write `hash`'s now.
[[nodiscard]] Waits waitsOf(const QString &hash);

// The words shown under a followed write's notice, at `now`: the node's last
// word on its own re-send (eth::followNotice) and, each on a line of its
// own, the empty nonces below it and the write it waits behind; "" when there
// is none of them.
[[nodiscard]] QString followedWords(const Waits &waits, std::chrono::steady_clock::time_point now);
// The same for the write `hash` now.
[[nodiscard]] QString followedWords(const QString &hash);

} // namespace flows

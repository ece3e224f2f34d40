#pragma once
// What a screen holds while it waits for a followed write (the send screen's
// overlay, the key dialog, the mint screen, the swap's loading dialog): a
// watch on its hash, so that its follow reads the chain at the receipt
// poller's pace and the screen moves on within seconds of the chain's end,
// and the write's last word (the node's answer to its last re-send and when
// it is sent again), kept up to date for the screen to show under its notice.
#include <QObject>
#include <QString>
#include <QTimer>

#include "core/eth/FollowWatch.h"

namespace flows {

class FollowedWait : public QObject
{
    Q_OBJECT
public:
    FollowedWait(QString hash, QObject *parent = nullptr);

    const QString &hash() const { return m_hash; }
    // eth::followNotice of the last word, e.g. "Not yet taken by the node:
    // transaction underpriced; sent again in 2 min"; "" before any re-send
    // and when the node took the bytes.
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

} // namespace flows

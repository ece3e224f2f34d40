#pragma once
// A write's wait on its screen. While a service's own write is asked it is
// the plain loading dialog (a screen's own reads before a write wait under
// a ReadWait, ReadWait.h); from the moment it is signed and sent
// it says in words what it waits for (the first broadcast, then the receipt
// of its hash, or the follow of one whose answer was lost, with the node's
// last word on a re-send) and the user may leave it: Esc, a tap beside it,
// or the screen's back arrow beside it. Leaving ends nothing: the write goes
// on and stays followed (FollowedWrites), and no dialog of this wait opens
// again; what it says goes on being kept for the screen's form.
//
//   QPointer<flows::WriteWait> wait = new flows::WriteWait(QStringLiteral("swap"), this);
//   wait->sending();                    // "Sending the swap to the network."
//   answer = co_await flows::sendFollowed(...);
//   wait->sent(answer.result, !answer.unconfirmed.isEmpty());
//   end = co_await flows::awaitFollowed(answer.result, this, rpcUrl);
//   delete wait.data();                 // closes its dialog
#include <QObject>
#include <QPointer>
#include <QString>

namespace ui {
class OverlayEntry;
}

namespace flows {

class FollowedWait;

class WriteWait : public QObject
{
    Q_OBJECT
public:
    // `name`: what is written, as the notices name it ("swap", "approval").
    // The wait goes with `parent` (the screen's controller).
    WriteWait(QString name, QObject *parent);
    ~WriteWait() override;

    // Signed and sent now (a write of `name` when given).
    void sending(const QString &name = {});
    // While it is being sent: it waits for its turn to take a nonce, behind
    // the write `before` (its hash) of the same account and chain, whose
    // first broadcast has no answer yet; "" once its turn came.
    void waitsForTurn(const QString &before);
    // Sent as `hash`: waits for its receipt; `followed`: its broadcast's
    // answer was lost, it may have been sent and is followed.
    void sent(const QString &hash, bool followed);
    // The wait is over: its dialog goes.
    void close();

    // The user left it.
    bool isLeft() const { return m_left; }
    // What it says now, with the node's last word ("" before it is sent).
    QString notice() const;
    // Its dialog while shown, else null.
    ui::OverlayEntry *entry() const;

    // The notices and the hint, for `name` ("swap").
    static QString sendingNote(const QString &name);
    static QString turnNote(const QString &name, const QString &before);
    static QString sentNote(const QString &name, const QString &hash);
    static QString followedNote(const QString &name, const QString &hash);
    static QString leaveHint(const QString &name);

signals:
    // Esc, a tap beside it or the back arrow closed it.
    void left();
    // What it says changed.
    void changed();

private:
    void show();
    void dropEntry();
    void refresh();

    QString m_name;
    QString m_note;         // "" before it is sent
    bool m_sending = false; // from sending() to sent()
    QPointer<FollowedWait> m_word;
    QPointer<ui::OverlayEntry> m_entry;
    bool m_left = false;
};

} // namespace flows

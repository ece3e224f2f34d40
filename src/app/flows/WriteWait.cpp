/*
 * Holds one sentence about a write in progress and mirrors it into a dialog that the user may
 * leave. sending, waitsForTurn and sent replace the sentence, show opens the dialog when it may,
 * and refresh pushes the text into it and emits changed. Once the user has left, m_left stays set,
 * so later stages keep the sentence current without opening a dialog again.
 */
#include "app/flows/WriteWait.h"

#include "app/flows/FollowedWait.h"
#include "core/utils/Web3Utils.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/overlay/OverlayHost.h"

namespace flows {

WriteWait::WriteWait(QString name, QObject *parent) : QObject(parent), m_name(std::move(name)) {}

WriteWait::~WriteWait()
{
    dropEntry();
}

QString WriteWait::sendingNote(const QString &name)
{
    return QStringLiteral("Sending the %1 to the network.").arg(name);
}

QString WriteWait::turnNote(const QString &name, const QString &before)
{
    return QStringLiteral("The %1 waits for the node's answer to %2, sent before it from this account; then it is "
                          "signed and sent.")
        .arg(name, web3_wallet_backend::Utils::shortForm(before, 8));
}

QString WriteWait::sentNote(const QString &name, const QString &hash)
{
    return QStringLiteral("The %1 %2 was sent: waiting until it is mined.")
        .arg(name, web3_wallet_backend::Utils::shortForm(hash, 8));
}

QString WriteWait::followedNote(const QString &name, const QString &hash)
{
    return QStringLiteral("The %1 %2 may have been sent and is followed: its outcome is shown once it is mined.")
        .arg(name, web3_wallet_backend::Utils::shortForm(hash, 8));
}

QString WriteWait::leaveHint(const QString &name)
{
    return QStringLiteral("You can leave this wait (Esc, or a tap beside it): the %1 goes on and its outcome is told.")
        .arg(name);
}

void WriteWait::sending(const QString &name)
{
    if (!name.isEmpty())
        m_name = name;
    // One wait can serve several writes in turn, such as an approval and then a swap. The follower
    // of the earlier hash must go, or notice() would join its word to the new sentence.
    delete m_word.data();
    m_sending = true;
    m_note = sendingNote(m_name);
    show();
    refresh();
}

void WriteWait::waitsForTurn(const QString &before)
{
    // A turn report that arrives after sent() or close() is dropped; it would replace the receipt
    // sentence with a sending one.
    if (!m_sending)
        return;
    m_note = before.isEmpty() ? sendingNote(m_name) : turnNote(m_name, before);
    refresh();
}

void WriteWait::sent(const QString &hash, bool followed)
{
    m_sending = false;
    m_note = followed ? followedNote(m_name, hash) : sentNote(m_name, hash);
    delete m_word.data();
    // The node's last word on a re-send, and the follow read at the poller's pace.
    m_word = new FollowedWait(hash, this);
    connect(m_word, &FollowedWait::changed, this, &WriteWait::refresh);
    show();
    refresh();
}

void WriteWait::close()
{
    // m_left is kept here, so a wait the user left opens no dialog even if sending() is called
    // again.
    m_sending = false;
    m_note.clear();
    delete m_word.data();
    dropEntry();
    emit changed();
}

QString WriteWait::notice() const
{
    return m_note.isEmpty() ? QString() : withWord(m_note, m_word ? m_word->word() : QString());
}

ui::OverlayEntry *WriteWait::entry() const
{
    return m_entry && m_entry->isOpen() ? m_entry.data() : nullptr;
}

void WriteWait::show()
{
    if (m_left || entry())
        return;
    // entry() is also null for a layer that still exists but is no longer open; let go of it
    // before m_entry is overwritten.
    dropEntry();
    m_entry = loadingUtils.showLeavableNotice(notice(), leaveHint(m_name));
    if (!m_entry)
        return;
    connect(m_entry, &ui::OverlayEntry::closed, this, [this] {
        // Only the user closes it while it is ours (dropEntry disconnects first).
        m_left = true;
        m_entry = nullptr;
        emit left();
    });
}

void WriteWait::dropEntry()
{
    if (!m_entry)
        return;
    // With the handler still attached, close() would set m_left and bar every later show().
    disconnect(m_entry, nullptr, this, nullptr);
    m_entry->close();
    m_entry = nullptr;
}

void WriteWait::refresh()
{
    if (ui::OverlayEntry *shown = entry())
        if (auto *dialog = qobject_cast<ui::NoticeLoadingDialog *>(shown->content())) {
            dialog->setNotice(notice());
            dialog->setHint(leaveHint(m_name));
        }
    // Emitted without a dialog too, since a form can go on reading notice() after the wait was
    // left.
    emit changed();
}

} // namespace flows

#pragma once
// The form of a screen that writes, held while a write of its kind by its
// wallet on its chains is followed (FollowedWrites): from this opening of the
// screen or an earlier one. The screen offers no new write meanwhile and
// shows notice() (flows::heldNote and the write's last word, which the
// follow reads at the poller's pace while it is shown).
//
//   m_hold = new flows::HeldForm(QStringLiteral("swap"), this);
//   connect(m_hold, &flows::HeldForm::changed, this, [this] { update(); });
//   m_hold->setScope(wallet.walletAddress, {chain.chainId}); // again at each change of either
//   ... canSwap = ... && !m_hold->isHeld(); the view shows m_hold->notice()
//
// A form whose kind goes with its selection (an NFT's token) gives the kind
// with its scope: setScope(kind, wallet, chainIds).
//
// A write the module remembered itself in a stored entry (a mint) holds the
// form too, ahead of the followed ones: holdRemembered(entry, label), again
// at each change of the entry (none: it holds no more).
//
// Once the node refuses the held write's re-sends, the form offers Cancel
// under its notice (canCancel; the view's flows::HeldCancelButton, which
// calls cancel): HeldCancel.h.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "app/flows/FollowedWrites.h"
#include "app/flows/HeldCancel.h"

namespace flows {

class FollowedWait;

class HeldForm : public QObject
{
    Q_OBJECT
public:
    HeldForm(QString kind, QObject *parent);

    // The wallet (its address) and the chains (chain ids) the form writes
    // for now; none: nothing holds it.
    void setScope(const QString &wallet, const QStringList &chainIds);
    // The same with the kind it holds for now ("": nothing holds it).
    void setScope(const QString &kind, const QString &wallet, const QStringList &chainIds);
    // The module's own remembered write that holds the form (its rows and
    // stored bytes sign its cancel) under `label`; none: only followed
    // writes hold it.
    void holdRemembered(std::optional<HeldCancel> remembered, WriteLabel label);

    bool isHeld() const { return m_held.has_value(); }
    const std::optional<HeldWrite> &held() const { return m_held; }
    // What the form shows while it is held; "" otherwise.
    QString notice() const;
    // The held write may be cancelled now (flows::cancelOffered).
    [[nodiscard]] bool canCancel() const;
    // Cancels the held write (flows::cancelHeld): the PIN on `context`.
    void cancel(QPointer<QWidget> context);

signals:
    // The write `hash` holds it no more (its follow ended, or the scope moved
    // off it) and no other does; changed() follows.
    void freed(const QString &hash);
    // It was held or freed, or its notice changed.
    void changed();

private:
    void refresh();

    QString m_kind;
    QString m_wallet;
    QStringList m_chainIds;
    std::optional<HeldCancel> m_remembered;
    WriteLabel m_rememberedLabel;
    std::optional<HeldWrite> m_held;
    QPointer<FollowedWait> m_word;
};

// What a form held by `write` shows: flows::heldNote, what became of a
// cancel asked for it (cancelNote) and the last word of `word`, a watch on
// its hash (none: no word).
[[nodiscard]] QString heldNotice(const HeldWrite &write, const FollowedWait *word);

} // namespace flows

#pragma once
// The way out of a held write: a followed write whose re-sends the node
// refuses for good (a price floor that rose past it, a balance that no
// longer covers it) holds its form and every later nonce of its account on
// its chain. Once the node's last word on it is a refusal (eth::FollowWords),
// its notice offers Cancel (cancelOffered): the PIN, then a replacement
// signed at its own nonce from its own signed bytes (those kept for the run,
// else `signedBytes`, else the node's copy), 0 with no data to the sender
// itself at the replacement price (at least 4 x the current price and
// 1.1 x the original's plus 1 wei, capped by maxReplacementGasPriceGwei),
// through the one signed-write pipeline. The cancel is stored as any write
// is: a row among the coin's (a "Cancellation", with its fee and signed
// bytes) before it leaves, so a later start follows it and sends it again
// while no node knows it. Then the two are one nonce group, followed
// together until the chain ends it (the follow of the held write ends once
// either is mined: a mined cancel ends it as another transaction that took
// its nonce; the cancel's row takes the mined one's end); the form stays
// held until then and its end is told as any other. A held write its module
// remembered in a stored entry has that entry note its cancel before the
// cancel leaves (HeldCancel::rememberCancel), so that no later start sends
// it again (heldWriteCancelled).
//
// A form held through flows::HeldForm offers it with HeldForm::canCancel /
// cancel, also for a write its module remembered itself (a mint:
// HeldForm::holdRemembered). A module without such a form (a node top-up)
// shows Cancel while cancelOffered(hash) and calls:
//
//   async::startDetached(flows::cancelHeld({hash, wallet, chain, entry.signedBytes, rememberCancel, forgetCancel},
//                                          context, this), ...);
//
// and redraws at HeldCancels::changed; its own follow (followRemembered)
// ends as the chain ends the group.
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "app/flows/FollowedWrites.h"
#include "store/rows/Chain.h"
#include "store/rows/Wallet.h"

namespace flows {

struct HeldCancel
{
    QString hash;        // the held write
    Wallet wallet;       // the wallet that signed it
    Chain chain;         // the chain row it was signed for: its node is written to
    QString signedBytes; // its signed bytes as its entry remembers them; "" for none
    // The held write's stored entry (a top-up, a mint) notes the hash of its
    // cancel, on disk, before the cancel leaves: when this throws, nothing is
    // sent. None for a write without an entry.
    std::function<QCoro::Task<void>(QString cancel)> rememberCancel;
    // The cancel never left (the node refused it at its first broadcast, or
    // its row could not be stored): the entry forgets it.
    std::function<void(QString cancel)> forgetCancel;
};

// True while the held write `hash` may be cancelled: the node refused its
// last re-send (eth::FollowWord::refused; a try that never reached the
// node refuses nothing), its bytes are the newest of its nonce group
// (nothing replaces it yet) and no cancel of it is under way.
[[nodiscard]] bool cancelOffered(const QString &hash);
// The cancel sent for the held write `hash` this run; "" when none.
[[nodiscard]] QString cancelOf(const QString &hash);
// What a held write's notice says of its cancel once sent; "" when none.
[[nodiscard]] QString cancelNote(const QString &hash);

// A held write whose stored entry names its cancel (rememberCancel), at a
// start: its module follows it without its bytes, which are never sent
// again; the cancel is what its notice tells (cancelNote), and its follow
// ends as soon as the cancel is mined (eth::joinFollow). The cancel's own
// row is followed as every stored row is.
void heldWriteCancelled(const QString &hash, const QString &cancel);

// Cancels the held write (above); its failure is told by a toast on
// `context`. Nothing is signed when `owner` is gone before the PIN.
QCoro::Task<void> cancelHeld(HeldCancel held, QPointer<QWidget> context, QPointer<QObject> owner);
// The same for a followed write without a stored entry, its wallet and
// chain rows read from the store.
QCoro::Task<void> cancelHeld(HeldWrite held, QPointer<QWidget> context, QPointer<QObject> owner);

// Tells the screens that show Cancel that it is offered, under way or sent.
class HeldCancels : public QObject
{
    Q_OBJECT
public:
    static HeldCancels &instance();

signals:
    void changed(const QString &hash);
};

} // namespace flows

#pragma once
// Writes without a stored entry (a swap, an approval, a bridge deposit, a
// stake, a claim, an NFT trade ...) are followed for the rest of the run,
// whatever becomes of the screen that sent them: a follow of its own, owned
// by the store (it ends when the store closes), never by the module's
// controller. Its receipt wait is the shared poller's; after the poller's
// limit it goes on with the spaced reads of eth::followSent, as a stored row
// does, so its re-sends continue and only the chain ends its nonce group.
//
// A screen that waits for it hears the poller's end (awaitFollowed) and
// tells it its own way; an end no screen waited for is told by a toast that
// names the write ("Swap 0x1234ab...9f8e7d6c succeeded."). While a write is
// followed, a screen of its kind for the same wallet and chain holds its
// form and shows heldNote (FollowedWrites::heldBy): a new write is offered
// only once the chain has ended it.
//
// A module adopts it with its wait (flows::WriteWait, WriteWait.h):
//
//   QPointer<flows::WriteWait> wait = new flows::WriteWait(QStringLiteral("swap"), this);
//   wait->sending();
//   const flows::WriteAnswer a = co_await flows::sendFollowed({QStringLiteral("swap"), QStringLiteral("Swap")},
//                                                             wallet, chain, write, context, this);
//   if (!alive) co_return;                       // the follow holds without the screen
//   if (isTransactionHash(a.result)) {
//       wait->sent(a.result, !a.unconfirmed.isEmpty());
//       const eth::ReceiptEnd end = co_await flows::awaitFollowed(a.result, this, chain.primaryRPCUrl);
//       ...
//   }
//
// and its form holds through a flows::HeldForm of its kind (HeldForm.h),
// which asks heldBy again at each FollowedWrites::changed. A module on
// runSignedWrite gives SignedWrite::label instead of sendFollowed.
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

#include "app/flows/SignedWriteFlow.h"
#include "core/eth/ReceiptPoller.h"
#include "core/eth/SentFollow.h"

namespace flows {

// A write followed now.
struct HeldWrite
{
    WriteLabel label;
    QString wallet;  // the signing wallet's address
    QString chainId; // the chain row's, it was signed for
    QString hash;    // lower case
};

class FollowedWrites : public QObject
{
    Q_OBJECT
public:
    static FollowedWrites &instance();

    // The newest write of `kind` by `wallet` (of either case) on a chain of
    // `chainIds` followed now.
    [[nodiscard]] std::optional<HeldWrite> heldBy(const QString &kind, const QString &wallet,
                                                  const QStringList &chainIds) const;
    [[nodiscard]] QList<HeldWrite> all() const;

signals:
    // A write's follow began or ended.
    void changed();

private:
    FollowedWrites() = default;
};

// Steps 3 and 4 of the signed write (signAndWrite) for a write without a
// stored entry, and for a hash (answered or followed) the follow above,
// started before this completes, so that it holds even when `owner` is gone
// by then. A write that failed while `owner` is gone is told by an error
// toast that names it (the screen that would have told it is gone).
[[nodiscard]] QCoro::Task<WriteAnswer> sendFollowed(WriteLabel label, Wallet wallet, Chain chain, Write write,
                                                    QPointer<QWidget> context, QPointer<QObject> owner);

// Follows the sent write `hash` of `wallet` on `chain` (its node) for the
// rest of the run; a follow of it already running is joined.
void followWrite(WriteLabel label, QString wallet, Chain chain, QString hash);

// A replacement of the followed write `hash` was sent (a cancel from its
// notice, HeldCancel.h): from now on its follow reads the whole nonce group
// (eth::followSent), not the poller's wait for its own receipt alone, and
// ends as soon as the chain ends the group. A screen that waits for it hears
// Success or Failed by its own receipt, Failed when another transaction (the
// cancel) took its nonce; with none waiting a toast tells the end.
void followWithItsGroup(const QString &hash);

// The end a screen shows of a followed write, while `owner` lives: Success
// or Failed by its receipt, Failed and `replaced` when another transaction
// (its cancel) took its nonce, StillPending once the poller gave up (the
// follow goes on, and a toast tells its end), Stopped when the store closed
// or `owner` went. A hash that is not followed is waited for on the poller
// alone, as before.
[[nodiscard]] QCoro::Task<eth::ReceiptEnd> awaitFollowed(QString hash, QPointer<QObject> owner, QString rpcUrl);

// The toast of a followed write's end that no screen waited for.
[[nodiscard]] QString writeEndText(const WriteLabel &label, const QString &hash, eth::SentEnd end);
// The end a screen heard of a followed write whose wait the user left, when
// the screen goes on to no step of its own: the toast that names it
// (writeEndText; that it is still pending once the poller gave up; nothing
// for Stopped), on `context`.
void tellWriteEnd(const WriteLabel &label, const QString &hash, eth::ReceiptOutcome outcome, QPointer<QWidget> context);
// The toast of a write that was not sent, once its screen is gone.
[[nodiscard]] QString notSentText(const WriteLabel &label, const QString &error);
// What a held form shows: the write it waits for.
[[nodiscard]] QString heldNote(const HeldWrite &write);

} // namespace flows

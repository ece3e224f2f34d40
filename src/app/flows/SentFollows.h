#pragma once
// Following sent transactions until the chain settles them, for every
// module: the receipt poll of a write just sent (which, for a stored row,
// goes on with spaced reads once the poller's wait gave up), the own sends an
// earlier run left pending, a send and the replacements asked for it (one
// nonce: the mined one decides), and the transactions a module remembered in
// the key-value store before their broadcast. Once a write has left, only
// the chain ends it: its receipt, or its nonce taken by another transaction
// on reads some time apart (eth::followSent). The newest of each nonce group
// is sent again, the same signed bytes, while no node knows it and its nonce
// is open (eth::resendIfLost); what a node answers to that ends nothing (it
// is the write's last word, eth::FollowWords), and a stored row keeps its
// hash and its bytes.
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/ReceiptPoller.h"
#include "core/eth/SentFollow.h"
#include "core/eth/SignedTransaction.h"

namespace flows {

// The account, nonce and chain id a transaction was signed with: its nonce
// group (eth::NonceGroup).
using SignedAt = eth::NonceGroup;

// Step 6 of the signed write for one sent transaction: the shared poller's
// wait; its receipt sets the stored row's status, a wait that gave up tells
// the user so, and `onReceipt` hears the end. A stored row
// (`stored`) is followed for as long as the store lives, and past the
// poller's limit with spaced reads when `signedAt` is known; otherwise only
// while `owner` lives.
[[nodiscard]] QCoro::Task<void> followReceipt(QString rpcUrl, QString hash, bool stored, QPointer<QObject> owner,
                                              QPointer<QWidget> context, std::function<void(eth::ReceiptOutcome)> onReceipt,
                                              std::optional<SignedAt> signedAt);

// At start: every own send the store still has as pending is followed to its
// receipt, on its chain row's node, as the run that sent it would have: polled
// at the shared poller's pace while its wait lasts (a receipt ends its rows
// within seconds), and with reads spaced out further the longer it takes;
// one stored with its signed bytes (checked against its row first) is sent
// again while no node knows it (the newest of a send and its replacements;
// nothing of a group whose member that outbids the others has no bytes that
// read back as its own, so a replaced payment never goes out). A row is marked
// Failed only when the chain shows that it can no longer be mined: its nonce
// taken by another transaction and no receipt for it, seen on reads some
// time apart, never on one node's single answer (never mined, it keeps no
// fee). Rows of one nonce group (chain id, sender, nonce) are followed
// together when a replacement was asked or all hold their signed bytes
// (followReplaced): the one mined ends them all.
[[nodiscard]] QCoro::Task<void> followPendingSends();

// A send (`original`, stored) and its replacement (stored, signed at its
// nonce): both are followed until one of them is mined (each also polled at
// the shared poller's pace while its wait lasts, whose receipt wakes the
// follow: both rows end within seconds of it), and that one decides
// (DBController::settleSharedNonce, with the fee the chain charged it): a
// mined replacement leaves the original Cancelled, a mined original leaves
// the replacement Failed; the user action marks go once it is settled. Their
// own receipt polls end. A later replacement of the same nonce joins the
// follow. Only the chain ends it: what a node answers to a re-send ends
// nothing.
void followReplaced(QString rpcUrl, QString original, QString replacement, SignedAt signedAt);

// Ends the follow of a transaction that is followed some other way from now
// on (a replacement's follow settles it).
void stopReceiptPoll(const QString &hash);

// The toast of a wait that gave up while the transaction `hash` is still
// pending; it names the transaction, since it may come long after the screen
// that sent it has gone.
QString stillPendingText(const QString &hash);

// A transaction a module remembered before its broadcast, so that a later
// opening or start waits for it instead of paying again.
struct RememberedSend
{
    QString rpcUrl; // the node it was sent to: asked only when the chain rows cannot be read
    QString hash;
    // signedAt.chainId: the chain its entry names; 0 for an entry of an
    // earlier version that names none, which takes its bytes' chain, else
    // `paidOn`.
    SignedAt signedAt;
    // Its signed bytes as remembered ("" for entries of earlier versions):
    // sent again while no node knows it.
    QString signedBytes;
    // The chain id of the chain row it was paid on, as the module knows it
    // (0: none known).
    BigInt paidOn = 0;
    // The cancel its entry names, sent for it from its notice ("" for none):
    // then it is replaced, its bytes are never sent again, and its follow
    // ends once the cancel is mined (flows::heldWriteCancelled).
    QString cancel;
};

// What a module remembers before a broadcast: the key's value changed by
// `change` (given the stored one), on disk when this completes. Throws, so
// that nothing is sent, when the store is not open, the changed list would
// hold more than `maxEntries` entries (the most keepReadable keeps) or the
// write fails; the text says that the `what` ("payment", "mint") was not
// sent.
[[nodiscard]] QCoro::Task<void> rememberOnDisk(QString key, std::function<QJsonValue(const QJsonValue &stored)> change,
                                               QString what, int maxEntries);

// Follows it until the chain settles it: Success or Failed by its receipt,
// NonceTaken when another transaction took its nonce and it has no receipt.
// It is asked of the current node of the chain row that serves its chain
// (the stored `rpcUrl` only when the chain rows cannot be read), and a node
// of another chain tells nothing. Unfollowable, with a log line, when it
// cannot be followed at all: no chain row serves its chain, it names none
// and neither do its bytes or `paidOn`, or its bytes (of its own hash) are
// signed for another chain than it names; the module drops its entry. One
// follow per transaction and chain for the run, which every caller shares (a
// caller that joins a running follow has it read and, when no node knows
// it, send it again at once); it lasts as long as the store (Stopped without
// one, or once it closed).
[[nodiscard]] QCoro::Task<eth::FollowEnd> followRemembered(RememberedSend send);

// An own send stored before its broadcast that the node refused at that
// first broadcast (it never left): its bytes are no member of its nonce
// group, and its row becomes the failed one with `failure` (the node's
// message), or goes without one. Never called once a write has left.
[[nodiscard]] QCoro::Task<void> settleRefused(QString hash, std::optional<QString> failure);

// A list of entries a module remembered in the key-value store under `key`,
// read as strictly as outside data: at most `maxEntries` entries that
// `readable` accepts. Every other entry (and a value that is no list) is
// dropped from the store with a log line that begins with `logTag`; answers
// what is kept.
[[nodiscard]] QJsonArray keepReadable(const QString &key, const std::function<bool(const QJsonValue &)> &readable,
                                      int maxEntries, const QString &logTag);
// The same with the entries measured and read on the work pool (`readable`
// runs there): at a start, before anything reads the list on the UI thread,
// since a damaged store may hold megabytes in it. A list changed meanwhile
// is read again as keepReadable does.
[[nodiscard]] QCoro::Task<QJsonArray> keepReadableOnWorkPool(QString key, std::function<bool(const QJsonValue &)> readable,
                                                             int maxEntries, QString logTag);

// The text of a stored entry's field `key`, measured before anything else is
// done with it: nothing when it is longer than `longest` characters ("" for
// one that is missing or no text). Its length is read as stored
// (net::stringMemberBytes): a damaged entry's megabytes are refused uncopied.
[[nodiscard]] std::optional<QString> measuredField(const QJsonObject &entry, QLatin1String key, qsizetype longest);

// True for a node address a remembered transaction may be asked about: an
// http(s) URL with a host, at most 2,048 characters.
[[nodiscard]] bool isNodeUrl(const QString &text);

// The bytes remembered with a transaction, read back strictly against the
// entry they belong to (eth::signedTransactionFromText: the signed
// transaction `hash`; of `at.from`, at `at.nonce`, for `at.chainId`) and
// remembered for the run (eth::SentBytes) so that the
// poller and the follows can send them again; false, with a log line that
// says what disagrees, when `text` is not that transaction: the entry is
// followed without them, and they are never sent.
bool rememberSignedBytes(const QString &text, const QString &hash, const SignedAt &at);

} // namespace flows

#pragma once
// The top-ups sent to node wallets that the chain has not settled yet. Each
// is remembered in the key-value store ("NODE_PENDING_TOP_UPS") with its
// signed bytes before its broadcast, so that a key dialog opened again, the
// node screen left and opened again, or the wallet started again waits for
// it instead of reading a balance without it and paying again. Every one is
// followed from the start of a run (and by each key dialog that waits for
// it), on the current node of the chain row of its chain; while no node
// knows it, its bytes are sent again. One is forgotten once its receipt or
// its nonce settled it (flows::followRemembered), or when the node refused
// its first broadcast: what a node answers to a re-send forgets nothing. Its
// end is told by a toast that names it ("Payment 0x1234abcd...9f8e7d6c
// succeeded.") unless a key dialog waits for it, which tells it its own way.
// The stored value is a JSON array of {"nodeAddress", "hash", "rpcUrl",
// "from", "nonce", "raw", "chainId", "cancel"}, oldest first ("raw" and
// "chainId" are missing from entries of earlier versions: such an entry's
// chain is its bytes', or without them the node screen's chain row's, on
// which top-ups are paid; "cancel", the hash of the cancel the user sent for
// it from its step, is written before that cancel leaves: a top-up with one
// is followed without its bytes, never sent again). It is read as strictly
// as outside data (readable()): an entry that does not read, or whose chain
// no chain row serves, is dropped with a log line and never holds Send.
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

#include "app/flows/SentFollows.h"

namespace node_keys {

struct PendingTopUp
{
    QString hash;
    QString rpcUrl;      // the node it was sent to: asked when no chain row has its chain id
    QString from;        // the paying wallet
    QString nonce;       // the nonce it was signed with, decimal
    QString signedBytes; // the signed transaction (hex); "" for entries of earlier versions
    QString chainId;     // the chain it was signed for, decimal; "" for entries of earlier versions
    QString cancel;      // the cancel sent for it (flows::cancelHeld); "" for none

    bool operator==(const PendingTopUp &) const = default;
};

namespace pending_top_ups {

inline const QString kKey = QStringLiteral("NODE_PENDING_TOP_UPS");
// The most entries kept (sizes are capped as for outside data).
inline constexpr int kMaxEntries = 64;

// True for an entry that reads: "nodeAddress" and "from" addresses, "hash" a
// transaction hash (32 bytes of hex), "nonce" a plain count, "rpcUrl" an
// http(s) address with a host, "chainId" (when present) a text of a positive
// plain count, "cancel" (when present) a transaction hash; each of them at
// most 2,048 characters, measured first. A "raw" that is no signed-bytes
// text (eth::isSignedBytesText) reads as none.
[[nodiscard]] bool readable(const QJsonValue &entry);
// Every top-up of a stored value that reads, oldest first.
[[nodiscard]] QList<PendingTopUp> all(const QJsonValue &stored);
// The newest top-up of the node wallet in a stored value; entries that do
// not read are skipped.
[[nodiscard]] std::optional<PendingTopUp> of(const QJsonValue &stored, const QString &nodeAddress);
// The stored value with the top-up added for the node wallet.
[[nodiscard]] QJsonArray with(const QJsonValue &stored, const QString &nodeAddress, const PendingTopUp &topUp);
// What follows the top-up (an entry that reads) paid on the node screen's
// chain row `paidOn` (its chain id; 0: not known): on the node of the chain
// row of its chain, its stored address the fallback (once a cancel replaced
// it, its bytes are never sent again: RememberedSend::cancel).
[[nodiscard]] flows::RememberedSend followed(const PendingTopUp &topUp, const BigInt &paidOn);
// The stored value without the top-up `hash`.
[[nodiscard]] QJsonArray without(const QJsonValue &stored, const QString &hash);
// The stored value with `cancel` as the cancel of the top-up `hash` ("":
// none).
[[nodiscard]] QJsonArray withCancel(const QJsonValue &stored, const QString &hash, const QString &cancel);

} // namespace pending_top_ups

// The store's list of the run.
class PendingTopUps
{
public:
    // (Entries that do not read are dropped from the store first.)
    [[nodiscard]] static std::optional<PendingTopUp> of(const QString &nodeAddress);
    // Remembers the top-up; it is on disk when this completes. Throws, so
    // that nothing is sent, when it cannot be stored.
    [[nodiscard]] static QCoro::Task<void> remember(QString nodeAddress, PendingTopUp topUp);
    // Settled by the chain, or refused at its first broadcast: no node
    // wallet waits for it any more.
    static void forget(const QString &hash);
    // The cancel `cancel` of the top-up `hash` is about to leave: noted in
    // its entry, on disk when this completes (throws, so that the cancel is
    // not sent, when it cannot be); forgotten again when it did not leave.
    [[nodiscard]] static QCoro::Task<void> rememberCancel(QString hash, QString cancel);
    static void forgetCancel(const QString &hash, const QString &cancel);
    // What its follow's `end` leaves of the top-up `hash`: forgotten unless
    // the follow stopped; one that cannot be followed is dropped with a log
    // line.
    static void settle(const QString &hash, eth::SentEnd end);
    // At start, before anything else reads the list: its entries that do not
    // read are dropped, measured and read on the work pool.
    [[nodiscard]] static QCoro::Task<void> dropUnreadable();
    // At start: every remembered top-up is followed until the chain settles
    // it (sent again while no node knows it), and forgotten then (the chain
    // rows read first: the node screen's is the first).
    static void followAll();
    // Follows the top-up, paid on the chain row of `paidOn`, so for the rest
    // of the run (once: a top-up followed already is left to its follow),
    // and tells its end.
    static void follow(PendingTopUp topUp, BigInt paidOn);
    // Its follow (follow()) has not ended yet.
    [[nodiscard]] static bool isFollowed(const QString &hash);
    // What its end's toast calls a top-up.
    static inline const QString kName = QStringLiteral("Payment");
};

} // namespace node_keys

#pragma once
// The stored list of mint transactions still to be watched, under
// "NFT_PENDING_TRX_DETAIL": a JSON array of {"trx_hash": text, "status": 0,
// "waits": count}, oldest first; a mint stored before its broadcast also
// has "from" (the minting wallet), "nonce" (what it was signed with) and
// "held" (true until the chain settled it: a mint that left holds the
// wallet's Mint, answered or not) and "chain_id"
// (decimal text: the chain it was signed for) and "raw" (its signed bytes, so
// that it can be sent again while no node knows it), and once the user
// cancelled it from Mint's notice "cancel" (the cancel's hash, written
// before the cancel leaves: the mint is then never sent again). An entry without
// "chain_id" (earlier versions) belongs to whichever chain the screen is on;
// its follow takes its bytes' chain, or without them the screen's.
// The value is read as strictly as outside data (MintPendingTrx::fromJson):
// an entry that does not read is left out, and dropped from the store with a
// log line (NftController::followStoredMints, the screen's opening); it never
// holds Mint. These functions change that value; the caller reads and writes
// the key around them in one step.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

struct MintPendingTrx
{
    QString trxHash;
    int status = 0; // always 0: a solved entry is removed instead
    // Receipt waits that gave up so far; stored, so that the limit holds
    // across screens and runs.
    int waits = 0;
    QString from;        // the minting wallet ("" for entries of earlier versions)
    QString nonce;       // decimal
    bool held = false;   // Mint stays off for `from` until it is settled
    QString chainId;     // decimal ("" for entries of earlier versions)
    QString signedBytes; // the signed transaction (hex); "" for entries of earlier versions
    QString cancel;      // the cancel sent for it (flows::cancelHeld); "" for none

    QJsonObject toJson() const;
    // Needs "trx_hash" as a transaction hash (32 bytes of hex) and "status"
    // as an integer; "from" (when present) an address with "nonce" a plain
    // count; "chain_id" (when present) a text of a positive plain count
    // (one whose chain no chain row serves is dropped when followed);
    // "cancel" (when present) a transaction hash; each of them
    // at most 2,048 characters, measured first. Nothing otherwise. A "raw"
    // that is no signed-bytes text (eth::isSignedBytesText), or comes without
    // "from", reads as none. "waits" that is absent (older entries) or no
    // count reads as 0; absent "from", "nonce", "held", "chain_id" and "raw"
    // as none.
    static std::optional<MintPendingTrx> fromJson(const QJsonValue &value);
    // True for an entry of the chain `chainId`, or of no chain named.
    bool isOn(const QString &chainId) const;
    bool operator==(const MintPendingTrx &) const = default;
};

namespace nft_pending {

inline const QString kKey = QStringLiteral("NFT_PENDING_TRX_DETAIL");
// The most entries kept (sizes are capped as for outside data).
inline constexpr int kMaxEntries = 64;

// True for an entry that reads (MintPendingTrx::fromJson).
bool readable(const QJsonValue &entry);

// The entries of a stored value (absent or not a list: none; entries that do
// not read are left out).
QList<MintPendingTrx> entries(const QJsonValue &stored);
// Those of them on the chain `chainId` (MintPendingTrx::isOn).
QList<MintPendingTrx> entriesOn(const QJsonValue &stored, const QString &chainId);
QJsonArray toJson(const QList<MintPendingTrx> &entries);
// The stored value with {"trx_hash": hash, "status": 0, "waits": 0} appended.
QJsonArray appended(const QJsonValue &stored, const QString &hash);
// The stored value with `entry` appended.
QJsonArray appended(const QJsonValue &stored, const MintPendingTrx &entry);
// The stored value with the entries of `hash` no longer held.
QJsonArray released(const QJsonValue &stored, const QString &hash);
// The stored value with `cancel` as the cancel of the entries of `hash` ("":
// none).
QJsonArray withCancel(const QJsonValue &stored, const QString &hash, const QString &cancel);
// The held entries of the wallet `from` on the chain `chainId`, oldest first.
QList<MintPendingTrx> heldBy(const QJsonValue &stored, const QString &from, const QString &chainId);
// The stored value without any entry of `hash`.
QJsonArray withoutHash(const QJsonValue &stored, const QString &hash);
// The stored value with the entries of `hash` moved to its end, each counting
// one more wait (a wait that gave up: the entries behind it are checked first).
QJsonArray movedToEnd(const QJsonValue &stored, const QString &hash);
// True when the stored value has an entry of `hash`.
bool contains(const QJsonValue &stored, const QString &hash);
// True when the stored value has a held entry of `hash`.
bool isHeld(const QJsonValue &stored, const QString &hash);
// The waits counted for `hash` in the stored value (0 when it is not there).
int waitsOf(const QJsonValue &stored, const QString &hash);

} // namespace nft_pending

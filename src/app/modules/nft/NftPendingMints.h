#pragma once
// The stored list of mint transactions still to be watched, under
// "NFT_PENDING_TRX_DETAIL": a JSON array of {"trx_hash": text, "status": 0},
// oldest first. These functions change that value; the caller reads and
// writes the key around them in one step.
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

    QJsonObject toJson() const;
    // Needs "trx_hash" as text and "status" as an integer; nothing otherwise.
    static std::optional<MintPendingTrx> fromJson(const QJsonValue &value);
    bool operator==(const MintPendingTrx &) const = default;
};

namespace nft_pending {

inline const QString kKey = QStringLiteral("NFT_PENDING_TRX_DETAIL");

// The entries of a stored value (absent or not a list: none; entries that do
// not read are left out).
QList<MintPendingTrx> entries(const QJsonValue &stored);
QJsonArray toJson(const QList<MintPendingTrx> &entries);
// The stored value with {"trx_hash": hash, "status": 0} appended.
QJsonArray appended(const QJsonValue &stored, const QString &hash);
// The stored value without any entry of `hash`.
QJsonArray withoutHash(const QJsonValue &stored, const QString &hash);
// The stored value with the entries of `hash` moved to its end (a wait that
// gave up: the entries behind it are checked first).
QJsonArray movedToEnd(const QJsonValue &stored, const QString &hash);

} // namespace nft_pending

#pragma once
// The top-ups sent to node wallets that the chain has not settled yet. Each
// is remembered in the key-value store ("NODE_PENDING_TOP_UPS") before its
// broadcast, so that a key dialog opened again, the node screen left and
// opened again, or the wallet started again waits for it instead of reading
// a balance without it and paying again. One is forgotten once its receipt
// or its nonce settled it (flows::followRemembered), or when the node
// refused it. The stored value is a JSON array of {"nodeAddress", "hash",
// "rpcUrl", "from", "nonce"}, oldest first.
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace node_keys {

struct PendingTopUp
{
    QString hash;
    QString rpcUrl; // the node it was sent to, which is asked for its receipt
    QString from;   // the paying wallet
    QString nonce;  // the nonce it was signed with, decimal

    bool operator==(const PendingTopUp &) const = default;
};

namespace pending_top_ups {

inline const QString kKey = QStringLiteral("NODE_PENDING_TOP_UPS");

// The newest top-up of the node wallet in a stored value; entries that do
// not read (no transaction hash, address or nonce) are skipped.
[[nodiscard]] std::optional<PendingTopUp> of(const QJsonValue &stored, const QString &nodeAddress);
// The stored value with the top-up added for the node wallet.
[[nodiscard]] QJsonArray with(const QJsonValue &stored, const QString &nodeAddress, const PendingTopUp &topUp);
// The stored value without the top-up `hash`.
[[nodiscard]] QJsonArray without(const QJsonValue &stored, const QString &hash);

} // namespace pending_top_ups

// The store's list of the run.
class PendingTopUps
{
public:
    [[nodiscard]] static std::optional<PendingTopUp> of(const QString &nodeAddress);
    // Remembers the top-up; it is on disk when this completes. Throws, so
    // that nothing is sent, when it cannot be stored.
    [[nodiscard]] static QCoro::Task<void> remember(QString nodeAddress, PendingTopUp topUp);
    // Settled or refused: no node wallet waits for it any more.
    static void forget(const QString &hash);
};

} // namespace node_keys

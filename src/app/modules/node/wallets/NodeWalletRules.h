#pragma once
// The node wallets as the node service sends them and the screen reads them,
// worked out without widgets: an entry is the service's map plus the fields
// the wallet adds ("balance", "address", "balBRV", "balBRVN"), and every
// value is compared by its text form ("true", "1"; absent or null "null").
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace node_wallets {

// The service's fields.
inline const QString kWalletId = QStringLiteral("walletID");
inline const QString kWalletAddress = QStringLiteral("walletAddress");
inline const QString kBuyKey = QStringLiteral("walletBuyKey");
inline const QString kNodeRunning = QStringLiteral("walletNodeRunning");
inline const QString kNodeKey = QStringLiteral("walletNodeKey");
inline const QString kNodeName = QStringLiteral("walletNodeName");
inline const QString kNodeIp = QStringLiteral("walletNodeIP");
inline const QString kNodeExpire = QStringLiteral("walletNodeExpire");
// The fields the wallet adds.
inline const QString kBalance = QStringLiteral("balance"); // unclaimed BRVN, a double's text
inline const QString kLocation = QStringLiteral("address");
inline const QString kBalBrv = QStringLiteral("balBRV");
inline const QString kBalBrvn = QStringLiteral("balBRVN");

// The most node wallets the screen holds: a longer list is cut (and logged).
inline constexpr qsizetype kMaxWallets = 20000;

// The objects of a list answer (other items left out), the first
// kMaxWallets of them; `leftOut` counts the objects beyond. Nothing when the
// answer is not a list.
[[nodiscard]] std::optional<QList<QVariantMap>> objectsOf(const QJsonValue &data, int *leftOut = nullptr);

// The text form of a field; "null" when it is absent or null.
[[nodiscard]] QString textOf(const QVariantMap &entry, const QString &key);
[[nodiscard]] bool has(const QVariantMap &entry, const QString &key);

[[nodiscard]] bool isBought(const QVariantMap &entry);
[[nodiscard]] bool isRunning(const QVariantMap &entry);
// The key's expiry in ms since the epoch: the field read as an integer
// (0 when it is no number) times 1000; nothing when the field is absent.
[[nodiscard]] std::optional<qint64> expiryMillis(const QVariantMap &entry);
// Expired once `nowMillis` is strictly after the expiry.
[[nodiscard]] bool isExpired(const QVariantMap &entry, qint64 nowMillis);

// The node wallet's address when it is one; nothing else is shown as a QR
// code or sent coins.
[[nodiscard]] std::optional<QString> addressOf(const QVariantMap &entry);

struct Counts
{
    int active = 0;   // bought, node running
    int inactive = 0; // bought, node not running
    int unbought = 0;
    bool operator==(const Counts &) const = default;
};

// Merges a list answer into `wallets` by the text form of "walletID",
// looked up in a hash (`index`, id text -> position, kept in step; built
// here when not given): a new id is appended as it came while the list holds
// fewer than kMaxWallets; a known one takes the service's state fields
// (running, bought, key, name, expiry and IP; a changed IP drops the
// location, which is then looked up for the new IP), and keeps its address
// and the fields the wallet added; an entry whose fields did not change is
// not touched. Entries missing from the answer stay. Counts the answer's
// wallets that the list holds.
Counts merge(QList<QVariantMap> &wallets, const QList<QVariantMap> &answer, QHash<QString, int> *index = nullptr);

// The index of the entry with that id text, or -1.
[[nodiscard]] int indexOf(const QList<QVariantMap> &wallets, const QString &walletId);

// True for an IPv4 or IPv6 address: the only thing the IP service is asked about.
[[nodiscard]] bool isIpAddress(const QString &text);
// The location in an IP service answer: "city, region, country" when all
// three are there as texts (each cut to kPlaceTextMax characters), else the
// IP itself.
inline constexpr qsizetype kPlaceTextMax = 40;
[[nodiscard]] QString locationOf(const std::optional<QJsonValue> &answer, const QString &ip);
// The largest IP-location answer read: a place name is a few hundred bytes.
inline constexpr qint64 kMaxLocationBytes = 64 * 1024;

// An amount held, as shown: its decimal text cut (never rounded up) to 4
// decimals, so a balance never reads above what the wallet holds ("0.0000"
// when none, unreadable or out of the outside-number bounds).
[[nodiscard]] QString heldText(const QString &decimal);
[[nodiscard]] QString heldText(const QVariantMap &entry, const QString &key);
// "Claim" is offered from 10 BRVN of unclaimed reward.
[[nodiscard]] bool canClaim(const QVariantMap &entry);

} // namespace node_wallets

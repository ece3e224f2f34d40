#pragma once
// What the node wallet panes show of an entry, worked out without widgets:
// a row of the left pane's list and the middle pane of the selected wallet.
#include <QString>
#include <QVariantMap>

#include <optional>

namespace node_rows {

struct ListRow
{
    QString walletId;
    bool bought = false;
    // Bought rows: the dot is green while the node runs and its key has not expired.
    bool dotGreen = false;
    QString name;
    QString location;              // "" when not known yet
    QString keyShort;              // the node key, shortened
    std::optional<QString> reward; // "12.5000 BRVN"; none until fetched
    bool expired = false;
    // Rows without a key: the node wallet's address, shortened.
    QString addressShort;

    bool operator==(const ListRow &) const = default;
};

[[nodiscard]] ListRow listRow(const QVariantMap &entry, qint64 nowMillis);

struct WalletPane
{
    QString walletId;
    // 4 decimals; kNotRead until read (the balance run has not come to it,
    // or its read failed).
    QString brv;
    QString brvn;
    // The address as the QR code and the copy chip take it; none when the
    // service sent no valid address.
    std::optional<QString> address;
    QString addressShort;
    bool bought = false;
    bool running = false; // the status dot (expiry plays no part here)
    QString name;
    QString claimValue; // "balance" as stored, kNotRead until read
    bool claimEnabled = false;
    bool renewKey = false; // bought and expired

    bool operator==(const WalletPane &) const = default;
};

// What the pane shows for a value not read: never a 0.
inline const QString kNotRead = QStringLiteral("-");

[[nodiscard]] WalletPane walletPane(const QVariantMap &entry, qint64 nowMillis);

// The left pane's total: none until the first sum, else 4 decimals.
[[nodiscard]] std::optional<QString> totalText(std::optional<double> total);

} // namespace node_rows

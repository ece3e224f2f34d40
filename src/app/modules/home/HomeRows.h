#pragma once
// What one row of the home screen's asset and transaction lists shows,
// worked out from the controller's state without any widget, so the views
// only draw it. Amounts are Big arithmetic; a text that is no number counts
// as 0 here, so no parse error ever reaches a view.
#include <QColor>
#include <QString>

#include <optional>

#include "core/decimal/Big.h"
#include "core/models/AssetsModel.h"
#include "core/models/Enums.h"
#include "core/models/TransactionModel.h"

namespace home_rows {

// The text as a Big; 0 when it is none or no number.
Big bigOrZero(const std::optional<QString> &text);
// a x b written with 18 decimals, each side read by bigOrZero.
QString timesFixed18(const std::optional<QString> &a, const std::optional<QString> &b);

struct AssetRow
{
    QString icon; // "" when the asset has none
    QString name;
    QString ticker;
    QString balance; // 18 decimals; "0..." when there is no entry
    QString price;   // USD per unit as stored ("" when none)
    QString value;   // balance x price, 18 decimals
    bool hasBalance = false;
    bool notRead = false; // no balance, and its read failed
    bool isToken = false;
    bool showsPrice = false; // the price reads as a number above 0
    bool showsLogo = false;  // the coin of the network named "Mainnet"

    bool operator==(const AssetRow &) const = default;
};

// `balance` is the selected wallet's entry for the asset; `notRead`: there
// is none and its read failed.
AssetRow assetRow(const AssetsModel &asset, const std::optional<QString> &balance, bool notRead = false);

// The balance and value lines over the transaction list; without a balance
// entry, none (`known` false): the line says it is being read, never 0.
struct BalanceHeader
{
    QString balance; // cut to 4 decimals, not rounded
    QString ticker;
    QString value; // USD, 18 decimals
    bool known = true;

    bool operator==(const BalanceHeader &) const = default;
};

BalanceHeader balanceHeader(const AssetsModel &asset, const std::optional<QString> &balance);

struct TransactionRow
{
    TransactionModel trx;
    TrXType type = TrXType::Receive; // Send when the selected wallet sent it
    Status status = Status::Pending;
    ActionType action = ActionType::Nothing;
    QString ticker;
    QString amount;
    QString fiatValue;        // 18 decimals
    QString time;             // "dd/MM/yyyy hh:mm a", local time
    bool showActions = false; // an own send, of the coin or a token
    // An own coin send of 0 to the wallet itself: what a cancel sends, the
    // wallet's own or another wallet program's.
    bool cancellation = false;
    QString explorerUrl; // "" unless the hash is a transaction hash the chain may know

    // "Speed UP" and "Cancel" while an own pending send has no action yet;
    // the waiting dots once one is under way.
    bool showPills() const { return showActions && status == Status::Pending && action == ActionType::Nothing; }
    bool showWaiting() const { return showActions && status == Status::Pending && action != ActionType::Nothing; }
    // "Cancellation" for a cancellation, else the direction's name ("Send", "Receive").
    QString kind() const;
    QColor color() const; // blue for a send, green for a receive
    QColor statusColor() const;
    // The status as shown: "Confirmed" for the stored Confirm, else its name.
    QString statusText() const;

    bool operator==(const TransactionRow &) const = default;
};

// Stored codes: status 1 Confirm, 2 Cancel, 3 Failed, any other Pending;
// action 1 SpeedUp, 2 Cancel, any other Nothing.
Status statusOf(int code);
ActionType actionOf(int code);
// Milliseconds since the epoch as text, in local time; "0", empty or no
// number shows the epoch.
QString timeText(const QString &milliseconds);

// True for a transaction of the wallet's own that the chain never saw: one
// refused at its first broadcast (the node's text where the hash goes), or
// a member of a nonce group that another member replaced. The row alone
// tells only so much, so the rule leans on what the settling stores: a
// replaced member is Cancel, and every member not mined is stored with the
// fee "" (none was charged). A Failed row with a fee was mined and reverted
// (its receipt's fee, or the explorer's for an imported row).
bool neverMined(const TransactionModel &trx);

// `explorerBase` is the web address of the network's explorer ("" when
// unknown); the link is "<explorerBase>/tx/<hash>", and none for a
// transaction the chain never saw (neverMined).
TransactionRow transactionRow(const TransactionModel &trx, const QString &walletAddress,
                              const std::optional<AssetsModel> &asset, const QString &explorerBase);

} // namespace home_rows

#pragma once
// What the transaction detail dialog shows, worked out without widgets from
// the stored transaction, the home screen's selections and the prices taken
// when the dialog opened, so the dialog only draws it.
#include <QString>

#include <chrono>
#include <optional>

#include "app/flows/FollowedWait.h"
#include "app/modules/home/HomeRows.h"
#include "store/rows/Chain.h"

namespace home_detail {

// USD per unit when the dialog opened: the selected asset's (for the amount)
// and the network coin's (for the fee, whichever asset is selected).
struct OpenPrices
{
    std::optional<QString> asset;
    std::optional<QString> coin;

    bool operator==(const OpenPrices &) const = default;
};

struct TransactionDetail
{
    // Status and its colour, amount, its dollar value, time and the explorer
    // link ("" unless the hash is a transaction hash); `row.type` is the
    // direction the dialog was opened with.
    home_rows::TransactionRow row;
    // A send the node refused before taking it: its row holds the node's
    // message where the hash would be (`reason`), and it paid no fee, so
    // neither a fee nor a hash is shown.
    bool refused = false;
    QString reason;
    // "" for none paid (a transaction the chain never saw: a refused send,
    // a member of a nonce group that was not mined; home_rows::neverMined):
    // the dialog then shows no fee, and the row no explorer link.
    QString fee;
    QString feeTicker; // the selected network's coin, "BRV" when none
    QString feeFiat;   // 18 decimals
    QString fromShort; // 7 characters each side
    QString toShort;
    QString hashShort; // 8 each side; "" for a text under 5 characters
    // The nonce it was signed with; "" for a row that never was (a send
    // stopped before it had one): the dialog then shows no nonce line.
    QString nonce;
    // A Pending row's: why it still waits when a node did not take its
    // latest re-send, the empty nonces below it and the write it waits
    // behind, as the waiting screens say it (flows::followedWords); "" when
    // there is none of them.
    QString lastWord;
    // A mined row the chain no longer holds: so in words (offChainWord).
    QString offChain;

    bool operator==(const TransactionDetail &) const = default;
};

// `explorerBase` is the explorer of the network the transaction is on.
TransactionDetail transactionDetail(const TransactionModel &trx, TrXType type, const std::optional<AssetsModel> &asset,
                                    const std::optional<Chain> &chain, const OpenPrices &prices,
                                    const QString &explorerBase);

// Sets `detail.lastWord` from what the row's transaction waits for
// (flows::waitsOf: its last word, the empty nonces below it, the write it
// waits behind), at `now`: only a Pending row with a transaction hash has one.
void addLastWord(TransactionDetail &detail, const flows::Waits &waits, std::chrono::steady_clock::time_point now);

} // namespace home_detail

#pragma once
// The mint dialog's state on NftController: set before the dialog opens,
// changed by its two payment cards, and back to these values whenever it
// closes. The price stays in exact units: it is what the dialog shows and
// what a BRV mint pays.
#include <QString>

#include <optional>

#include "core/common/BigInt.h"
#include "core/decimal/Big.h"

struct NftMintState
{
    bool isMintByBRV = true;   // the payment is BRV; false: BRVN
    bool canMint = true;       // the balances cover the payment and the fee
    Big mintFee = Big::zero(); // whole BRV
    // BRVN worth the price (router quote), whole tokens; none while the quote
    // failed (never a price of 0: the contract would draw its own).
    std::optional<Big> mintBRVNAmount;
    QString mintWarning;       // the warning card's text
    BigInt mintPriceUnits = 0; // the contract's price read for this dialog, in units
    bool askingPin = false;    // "Mint Now" waits for the PIN
    // One per opening: answers of reads started for an earlier opening, or
    // after the dialog closed, are dropped.
    quint64 generation = 0;

    // Closed: the initial values, in a new generation.
    void reset()
    {
        const quint64 next = generation + 1;
        *this = NftMintState();
        generation = next;
    }
};

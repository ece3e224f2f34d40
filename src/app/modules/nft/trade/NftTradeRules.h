#pragma once
// What the NFT writes decide without widgets: the sell price keypad, the
// receiver check and the texts of the buy dialog.
#include <QString>

#include "core/common/BigInt.h"
#include "core/decimal/Big.h"

namespace nft_trade_rules {

// ---- the sell price keypad (at most 4 decimal places) ----
QString keyTap(const QString &price, const QString &digit);
QString dot(const QString &price);
QString backspace(const QString &price);
// The price read as a decimal number is above 0 ("5." reads as 5).
bool isPositive(const QString &price);
// The price in wei fits the contract's uint256.
bool fitsUint256(const QString &price);

// ---- the receiver of a send ----
struct ReceiverCheck
{
    QString error;
    QString warning;
    bool valid = false;
    bool operator==(const ReceiverCheck &) const = default;
};
inline const QString kNotValid = QStringLiteral("Address not valid.");
inline const QString kOwnAddress = QStringLiteral(
    "You are about to send to your own wallet address which may result in loss of funds.");
ReceiverCheck checkReceiver(const QString &text, const QString &walletAddress);
// The one form of a valid receiver that is compared, estimated and sent:
// trimmed, "0x", lower case; "" for a text that is no address.
QString normalisedReceiver(const QString &text);

// ---- buying ----
// The headline: exactly 4 decimal places and " BRV" (1.5 -> "1.5000 BRV").
QString priceHeadline(const Big &price);

} // namespace nft_trade_rules

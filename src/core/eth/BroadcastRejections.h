#pragma once
// The one list of the rejections a node names when it refuses a raw
// transaction before taking it. Only an error answer whose message is on this
// list can be a refusal of a broadcast (eth::TxSender adds that the answer
// came without a server error status and that the node does not know the
// transaction's own hash); every other error answer (a time-out, an internal
// error, "nonce too low", a text not on the list) may have been sent and is
// followed.
#include <QString>

namespace eth {

// True when the error object (`code`, `message`) names a rejection of the
// transaction: funds short of its cost ("insufficient funds", ganache's
// "doesn't have enough funds", "upfront cost exceeds account balance"), gas
// below its intrinsic need or above the block's limit, a price too low
// ("transaction underpriced", "replacement transaction underpriced", "fee
// too low", "gas price below configured minimum gas price", a fee cap below
// the base fee), an invalid sender or signature, no replay protection, a
// transaction type the node does not take, oversized data, a fee over the
// node's cap, an invalid or mismatched chain id, or a rate limit
// (eth::saysRateLimited). Read in the one form of eth::messageWords, so
// "InsufficientFunds" and "FEE_TOO_LOW" name them too.
[[nodiscard]] bool namesRejection(int code, const QString &message);

// True when the error answer says the transaction's nonce is below the
// account's: "nonce too low" (ganache: "the tx doesn't have the correct
// nonce"). Such an answer also comes for the transaction itself once it was
// mined, so it is no refusal: the chain settles it.
[[nodiscard]] bool saysNonceTooLow(const QString &message);

// True when the error answer says the node has the transaction already (a
// retried or load-balanced request, or a peer that passed it on first):
// "already known", "known transaction: ...", "Transaction with the same hash
// was already imported", "AlreadyKnown", "TRANSACTION_ALREADY_KNOWN", "tx
// already exists in cache", "tx already in mempool". It is followed.
[[nodiscard]] bool saysKnown(const QString &message);

} // namespace eth

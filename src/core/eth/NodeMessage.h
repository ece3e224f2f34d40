#pragma once
// How the wallet reads the words of a node's (or a gateway's) error message:
// nodes write one thing in many forms ("TRANSACTION_UNDERPRICED",
// "rate-limit", "chainId", "InsufficientFunds"), so every list of what a
// message may say is matched against one form of it.
#include <QString>
#include <QStringList>

namespace eth {

// The message in one form: words of CamelCase apart ("FeeTooLow" as "fee
// too low", "RPCError" as "rpc error"), lower case, "_" and "-" as spaces,
// "chainid" as "chain id".
[[nodiscard]] QString messageWords(const QString &message);

// True when the message, in that form, holds one of `phrases` (written in
// it too).
[[nodiscard]] bool saysAnyOf(const QString &message, const QStringList &phrases);
// The same for a message already in that form (messageWords), so that one
// message read against several lists is put in its form once.
[[nodiscard]] bool wordsHoldAnyOf(const QString &words, const QStringList &phrases);

} // namespace eth

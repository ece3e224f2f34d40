/*
 * Sorts a node's error answers to a broadcast by their wording, as three separate questions: a
 * named rejection, a nonce below the account's, or a transaction already held. Each compares the
 * message with its own fixed phrases through saysAnyOf. The functions keep nothing between calls
 * beyond their constant lists and pattern, so they can be asked in any order.
 */
#include "core/eth/BroadcastRejections.h"

#include <QRegularExpression>
#include <QStringList>

#include "core/eth/NodeMessage.h"
#include "core/eth/RateLimit.h"

namespace eth {

bool namesRejection(int code, const QString &message)
{
    // Only this test uses the numeric code; the phrases and the pattern below look at the message
    // alone.
    if (saysRateLimited(code, message))
        return true;
    static const QStringList kPhrases = {
        QStringLiteral("insufficient funds"),        // "InsufficientFunds" too
        QStringLiteral("doesn't have enough funds"), // ganache
        QStringLiteral("upfront cost exceeds"),      // "... account balance", "UPFRONT_COST_EXCEEDS_BALANCE"
        QStringLiteral("intrinsic gas too low"),
        QStringLiteral("intrinsic gas exceeds gas limit"),
        QStringLiteral("exceeds block gas limit"),
        QStringLiteral("transaction underpriced"), // "replacement transaction underpriced" too
        QStringLiteral("fee too low"),             // "FeeTooLow", "FeeTooLowToCompete"
        QStringLiteral("gas price too low"),
        QStringLiteral("gas price below"), // "... configured minimum gas price", "... current base fee"
        QStringLiteral("max fee per gas less than block base fee"),
        QStringLiteral("fee cap less than block base fee"),
        QStringLiteral("feecap exceeded"), // "TX_FEECAP_EXCEEDED"
        QStringLiteral("invalid sender"),
        QStringLiteral("invalid signature"),
        QStringLiteral("only replay protected"),
        QStringLiteral("transaction type not supported"),
        QStringLiteral("oversized data"),
        QStringLiteral("invalid chain id"),
        QStringLiteral("chain id mismatch"),
        QStringLiteral("mismatched chain id"),
        QStringLiteral("wrong chain id"),
    };
    if (saysAnyOf(message, kPhrases))
        return true;
    // "tx fee (1.50 ether) exceeds the configured cap (1.00 ether)"
    static const QRegularExpression kFeeCap(QStringLiteral("tx fee\\b.*\\bexceeds the configured cap"));
    // The two amounts vary, so no fixed phrase covers this message; the pattern skips whatever
    // lies between "tx fee" and "exceeds". It is lower-case and matched with case, which is why it
    // reads messageWords(message) and not the raw text.
    return kFeeCap.match(messageWords(message)).hasMatch();
}

bool saysNonceTooLow(const QString &message)
{
    // Kept out of the phrases in namesRejection, since a match there would mark the answer as a
    // refusal.
    static const QStringList kPhrases = {
        QStringLiteral("nonce too low"),
        QStringLiteral("doesn't have the correct nonce"), // ganache
    };
    return saysAnyOf(message, kPhrases);
}

bool saysKnown(const QString &message)
{
    static const QStringList kPhrases = {
        QStringLiteral("already known"),          QStringLiteral("alreadyknown"),    QStringLiteral("known transaction"),
        QStringLiteral("already imported"),       QStringLiteral("already exists"),  QStringLiteral("already in mempool"),
        QStringLiteral("already in the mempool"), QStringLiteral("already in pool"),
    };
    return saysAnyOf(message, kPhrases);
}

} // namespace eth

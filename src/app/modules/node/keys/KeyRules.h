#pragma once
// What the buy and renew flows of a node key decide without widgets: the
// plans of the price answer, the amount the node wallet must hold and the
// top-up, the purchase step's fields, the purchase request's body. Amounts
// are exact 18-decimal units; a double is made only for drawing.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "core/common/BigInt.h"

namespace node_keys {

enum class Flow { Buy, Renew };

inline const QString kLite = QStringLiteral("Lite");
inline const QString kTrial = QStringLiteral("Trial");

// One plan of the price answer as received ("brvn", "usd", "brvnRenew",
// "usdRenew"), with "brv" (the quote, 18 decimals) and, when buying,
// "stock" added.
struct Plan
{
    QString name; // "Lite" or "Trial"
    QVariantMap fields;
};

// The answer's plans, Lite before Trial; a plan missing from the answer (or
// not an object) has none.
[[nodiscard]] QList<Plan> plansOf(const QJsonObject &data);
// The plan of that name; null when there is none.
[[nodiscard]] const Plan *planNamed(const QList<Plan> &plans, const QString &name);
// A plan's "brv" in units; none for no plan and for a plan whose quote failed.
[[nodiscard]] std::optional<BigInt> priceOf(const Plan *plan);
// The answer's key of a plan ("lite" for "Lite").
[[nodiscard]] QString answerKey(const QString &plan);
// The plan of a key type read from the node contract: 1 Lite, 2 Trial, else "".
[[nodiscard]] QString planOfKeyType(qint64 keyType);
// The price asked for a plan in node tokens, by flow ("brvn" or "brvnRenew").
[[nodiscard]] QString brvnKey(Flow flow);
[[nodiscard]] QString usdKey(Flow flow);

// A plan field as drawn: "brv" with 4 decimals, rounded up as a price is ("0" when missing, not a
// number or out of the outside-number bounds), "usd" as received ("0" when missing; the number 25 as "25", a
// number as the shortest text that reads back as it: 19.99 as "19.99").
[[nodiscard]] QString fixed4(const QVariant &decimalText);
[[nodiscard]] QString usdText(const QVariant &usd);
// A stock text as a number: no number counts as 0.
[[nodiscard]] qint64 stockOf(const QString &text);

// 2 whole coins, which the service wants on top of the price.
[[nodiscard]] BigInt margin();

// The amount rule: required = price + 2; transfer = required - the node
// wallet's balance, never below 0.
struct Amounts
{
    BigInt required;
    BigInt transfer;
};
// The text of a failed quote, which blocks the step instead of pricing the key at 0.
inline const QString kQuoteFailed = QStringLiteral("The price of the key could not be read; trying again");
inline const QString kNoPlan = QStringLiteral("The plan of this key could not be read from the node contract");
inline const QString kBalanceUnknown = QStringLiteral("The node wallet's balance is not known yet");
inline const QString kPayBalanceUnknown = QStringLiteral("The paying wallet's balance is not known yet");
// Nothing when the price (no quote) or the node wallet's balance (not a
// decimal text) is not known: the step is blocked rather than sized on a guess.
[[nodiscard]] std::optional<Amounts> amountRule(const std::optional<BigInt> &price, const QString &nodeBalance);
// The node wallet's balance ("balBRV", decimal text) in units; nothing when it
// is no number or out of the outside-number bounds.
[[nodiscard]] std::optional<BigInt> unitsOf(const QString &decimalText);
// The top-up that brings a node wallet holding `held` to `required`, never below 0.
[[nodiscard]] BigInt topUp(const BigInt &required, const BigInt &held);
// The amounts now are those the user confirmed (the price did not move).
[[nodiscard]] bool sameConfirmed(const std::optional<Amounts> &now, const Amounts &confirmed);
inline const QString kPriceMoved = QStringLiteral(
    "The key's price changed while the PIN was asked; nothing was sent. Check the new amount and send again");
inline const QString kPriceUnread = QStringLiteral(
    "The key's price could not be read while the PIN was asked; nothing was sent. Send again once the price is shown");
inline const QString kNodeBalanceMoved = QStringLiteral(
    "The node wallet's balance changed since you confirmed; nothing was sent. Check the amount and send again");
inline const QString kNodeBalanceUnread = QStringLiteral("The node wallet's balance could not be read; nothing was sent");
inline const QString kNoNodeAddress = QStringLiteral("The node wallet has no valid address; nothing can be sent to it");
// What the step's waits call a top-up ("Sending the payment to the network.").
inline const QString kPaymentName = QStringLiteral("payment");
// The step's line while a top-up of the node wallet waits to be settled,
// naming it by its hash.
[[nodiscard]] QString waitingText(const QString &hash);
// The same for a top-up whose broadcast answer was lost: followed as sent.
[[nodiscard]] QString followedText(const QString &hash);
// A top-up whose nonce another transaction took, without a receipt of its own.
[[nodiscard]] QString replacedText(const QString &hash);
// Units as text with 18 decimals, and with 4 for drawing an amount to pay
// (the price, the top-up, what is short): rounded up, never below it.
[[nodiscard]] QString text18(const BigInt &units);
[[nodiscard]] QString text4(const BigInt &units);

// The purchase step's fields and their one message line.
struct PurchaseForm
{
    QString password; // sent untrimmed
    QString captcha;  // sent untrimmed
    QString error;    // the renew step's line: the last handler wins
    bool passwordValid = false;
    bool captchaValid = false;
    bool valid = false; // "Buy" / "Renew" enabled (with no request running)

    void onPasswordChange(const QString &text);
    void onCaptchaChange(const QString &text);
};
inline const QString kEnterValidPassword = QStringLiteral("Please enter valid password");
inline const QString kEnterCaptcha = QStringLiteral("Please enter captcha");

// The body of "key/buyNewKey" (with "keyType" in lower case) or of
// "key/reNewKey" (without it), its keys in the service's order.
[[nodiscard]] QString purchaseBody(Flow flow, const QVariant &walletId, const QString &password, const QString &keyType,
                                   const QString &captchaKey, const QString &captcha);

} // namespace node_keys

/*
 * Holds the pricing, form and text rules of the key flows as functions that keep no state of their
 * own. A price answer becomes plans through plansOf(); priceOf() reads a plan's quote as exact
 * units, and amountRule() sets it against the node wallet's balance to get the sum required and
 * the top-up. Text that cannot be read as an amount ends as an empty optional, so an unknown price
 * or balance never passes for zero. PurchaseForm judges the typed fields, and purchaseBody()
 * builds the request from them.
 */
#include "app/modules/node/keys/KeyRules.h"

#include <QJsonValue>
#include <QLocale>

#include <algorithm>
#include <exception>

#include "core/decimal/Big.h"
#include "core/decimal/OutsideNumber.h"
#include "core/eth/Units.h"
#include "core/utils/PaidAmount.h"
#include "core/utils/Web3Utils.h"
#include "store/node/NodeApi.h"

namespace node_keys {

namespace {

// Counts characters before the ellipsis, so a cut text is 25 long.
constexpr qsizetype kUsdTextMax = 24;

} // namespace

QList<Plan> plansOf(const QJsonObject &data)
{
    QList<Plan> plans;
    // The order of this list is the order of the result, and choosePlan() picks a plan by its
    // index there.
    for (const QString &name : {kLite, kTrial}) {
        const QJsonValue value = data.value(answerKey(name));
        if (value.isObject())
            plans.append(Plan{name, value.toObject().toVariantMap()});
    }
    return plans;
}

// The pointer leads into `plans`: it must not be kept once that list is changed or replaced, nor
// taken from a temporary.
const Plan *planNamed(const QList<Plan> &plans, const QString &name)
{
    const auto at = std::find_if(plans.cbegin(), plans.cend(), [&name](const Plan &p) { return p.name == name; });
    return at == plans.cend() ? nullptr : &*at;
}

std::optional<BigInt> priceOf(const Plan *plan)
{
    // The "brv" field is added only after a successful quote, so its absence means that there is
    // no price.
    if (!plan || !plan->fields.contains(QStringLiteral("brv")))
        return std::nullopt;
    return unitsOf(plan->fields.value(QStringLiteral("brv")).toString());
}

QString answerKey(const QString &plan)
{
    return plan.toLower();
}

QString planOfKeyType(qint64 keyType)
{
    if (keyType == 1)
        return kLite;
    if (keyType == 2)
        return kTrial;
    return QString();
}

QString brvnKey(Flow flow)
{
    return flow == Flow::Buy ? QStringLiteral("brvn") : QStringLiteral("brvnRenew");
}

QString usdKey(Flow flow)
{
    return flow == Flow::Buy ? QStringLiteral("usd") : QStringLiteral("usdRenew");
}

QString fixed4(const QVariant &decimalText)
{
    try {
        if (decimalText.isValid() && !decimalText.isNull())
            return paid_amount::roundedUp(outside_number::toBig(decimalText.toString()).toString());
    } catch (const std::exception &) {
    }
    // Reached for a missing value and for one that threw on the way; this zero is for drawing
    // only, while priceOf() reports the same cases as no price.
    return QStringLiteral("0");
}

QString usdText(const QVariant &usd)
{
    if (!usd.isValid() || usd.isNull())
        return QStringLiteral("0");
    // Tells a JSON number from a text: 25 takes this branch, the text "25" does not and is shown
    // as received.
    if (QJsonValue::fromVariant(usd).isDouble())
        return QString::number(usd.toDouble(), 'g', QLocale::FloatingPointShortest);
    // A text is shown as it came, up to a price's length.
    const QString text = usd.toString();
    return text.size() > kUsdTextMax ? text.left(kUsdTextMax) + QChar(0x2026) : text;
}

qint64 stockOf(const QString &text)
{
    bool ok = false;
    // The whole trimmed text must be an integer that fits 64 bits: " 12 " gives 12, while "12.5",
    // "abc" and an overflowing number give 0, which selectPlan() treats as sold out.
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

BigInt margin()
{
    return eth::parseEther(QStringLiteral("2"));
}

std::optional<BigInt> unitsOf(const QString &decimalText)
{
    try {
        // Runs before the parser, so a text outside the accepted bounds is refused without being
        // converted.
        outside_number::check(decimalText);
        return eth::parseEther(decimalText.trimmed());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// With a price of 10 and a balance of 5.5, required is 12 and transfer 6.5. With a balance of 20,
// required stays 12 and transfer is 0.
std::optional<Amounts> amountRule(const std::optional<BigInt> &price, const QString &nodeBalance)
{
    const std::optional<BigInt> held = unitsOf(nodeBalance);
    if (!price || !held)
        return std::nullopt;
    Amounts amounts;
    amounts.required = *price + margin();
    amounts.transfer = topUp(amounts.required, *held);
    return amounts;
}

BigInt topUp(const BigInt &required, const BigInt &held)
{
    return required > held ? BigInt(required - held) : BigInt(0);
}

bool sameConfirmed(const std::optional<Amounts> &now, const Amounts &confirmed)
{
    // The margin is constant, so an equal `required` means an equal price. `transfer` is left out
    // because it also moves with the node wallet's balance.
    return now && now->required == confirmed.required;
}

QString text18(const BigInt &units)
{
    const QString text = eth::formatUnits(units, 18);
    // A text that already has a point is returned as it is; a bare "3" gets the point and 18
    // zeros.
    return text.contains(QLatin1Char('.')) ? text : text + QStringLiteral(".000000000000000000");
}

QString text4(const BigInt &units)
{
    return paid_amount::roundedUp(units, 18);
}

void PurchaseForm::onPasswordChange(const QString &text)
{
    password = text;
    const QString trimmed = text.trimmed();
    passwordValid = !trimmed.isEmpty() && isKeyPassword(trimmed);
    // An empty field clears the message but still leaves the form invalid, so nobody is scolded
    // before typing.
    error = trimmed.isEmpty() || passwordValid ? QString() : kEnterValidPassword;
    valid = passwordValid && captchaValid;
}

void PurchaseForm::onCaptchaChange(const QString &text)
{
    captcha = text;
    captchaValid = !text.trimmed().isEmpty();
    // Unlike the password, an emptied captcha gets a message at once. The line is shared, so a
    // filled captcha also clears a password message; `valid` is built from the two flags and is
    // not affected.
    error = captchaValid ? QString() : kEnterCaptcha;
    valid = passwordValid && captchaValid;
}

QString purchaseBody(Flow flow, const QVariant &walletId, const QString &password, const QString &keyType,
                     const QString &captchaKey, const QString &captcha)
{
    // A list of pairs keeps the order in which members are added; a QJsonObject would sort them by
    // key.
    QList<std::pair<QString, QJsonValue>> members{{QStringLiteral("walletID"), QJsonValue::fromVariant(walletId)},
                                                  {QStringLiteral("walletPass"), password}};
    // A renewal sends no key type, so `keyType` is ignored in that flow.
    if (flow == Flow::Buy)
        members.append({QStringLiteral("keyType"), keyType.toLower()});
    members.append({QStringLiteral("key"), captchaKey});
    members.append({QStringLiteral("captchaValue"), captcha});
    return node_api::body(members);
}

QString waitingText(const QString &hash)
{
    // The hash is shortened for reading only; the result cannot be used to look the payment up.
    return QStringLiteral("Waiting for the payment %1 to be mined.").arg(web3_wallet_backend::Utils::shortForm(hash, 8));
}

QString followedText(const QString &hash)
{
    return QStringLiteral("The payment %1 may have been sent and is followed: the next step opens once it is mined.")
        .arg(web3_wallet_backend::Utils::shortForm(hash, 8));
}

QString replacedText(const QString &hash)
{
    return QStringLiteral("The payment %1 was not mined: another transaction of the paying wallet took its place. "
                          "Nothing was paid; send again.")
        .arg(web3_wallet_backend::Utils::shortForm(hash, 8));
}

} // namespace node_keys

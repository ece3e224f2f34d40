/*
 * Holds the arithmetic and the decisions of staking as free functions over values, apart from the
 * two merges, which edit the held list in place. Texts and JSON are first brought to Big or
 * QString by amountOf, numberOf and textOf, so bad input ends as zero, no value or an empty text
 * rather than an exception. The form's calculator works from an amount text and rates in
 * hundredths of a percent, whereas the figures of an own stake work from doubles.
 */
#include "app/modules/convert/stake/StakeRules.h"

#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

#include "core/decimal/NumberText.h"
#include "core/decimal/OutsideNumber.h"
#include "core/utils/CUtil.h"
#include "core/utils/HeldAmount.h"
#include "core/utils/Web3Utils.h"

namespace stake_rules {

namespace {
constexpr qint64 kDaySeconds = 86400;

std::optional<Big> numberOf(const QString &text)
{
    // Big reports unreadable text by throwing; it ends here, so callers can tell no number from a
    // real 0.
    try {
        return Big(text.trimmed());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The text of a JSON value as the pool API's fields are read.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble()) {
        // A whole number reads as an integer ("1", not "1.0").
        const double d = value.toDouble();
        // The bound keeps the cast to qint64 in range and exact. Thanks to this a status sent as 1
        // or as "1" gives the same text, which the comparisons below rely on.
        if (d == std::floor(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return doubleText(d);
    }
    if (value.isNull())
        return QStringLiteral("null");
    return QString();
}
} // namespace

qint64 daysOf(qint64 seconds)
{
    return seconds / kDaySeconds;
}

qint64 monthsOf(qint64 seconds)
{
    // Both divisions drop the remainder: 100 days are 3 months, 29 days are 0.
    return daysOf(seconds) / 30;
}

Big amountOf(const QString &text)
{
    return numberOf(text).value_or(Big::zero());
}

Calculation calculate(const QString &amountText, const std::optional<PlanModel> &plan)
{
    const PlanModel p = plan.value_or(PlanModel{});
    const QString trimmed = amountText.trimmed();
    const Big a = amountOf(trimmed);
    Calculation c;
    c.monthlyReward = CUtil::calculatePer(a, Big(double(p.interestRate) / 100));
    // A minimum of 0 means a plan without a bonus: both optionals stay unset, which differs from a
    // bonus not reached (false and zero).
    if (p.bonusMinimumInvest != 0) {
        const bool qualified = a.gt(Big::zero()) && a.gte(Big(p.bonusMinimumInvest));
        c.bonusQualified = qualified;
        c.bonusReward = qualified ? CUtil::calculatePer(a, Big(double(p.bonusRate) / 100)) : Big::zero();
    }
    c.months = monthsOf(p.duration);
    // A term under 30 days has 0 months and is paid as one, or its reward would be multiplied
    // away; c.months itself stays 0.
    const Big paidMonths(c.months == 0 ? 1 : c.months);
    c.totalReward = c.monthlyReward.times(paidMonths);
    if (c.bonusReward)
        c.totalReward = c.totalReward.add(*c.bonusReward);
    c.totalReturn = c.totalReward.add(a);
    if (plan) {
        const qint64 days = daysOf(p.duration);
        const auto aprOf = [days](const Big &reward, const Big &amount) {
            // A reward of 30 on 1000 over 73 days gives 0.03 x 5 x 100 = 15 percent a year. A term
            // of 0 days counts as one, so the division has a divisor.
            return reward.div(amount).times(Big(365).div(Big(days == 0 ? 1 : days))).times(Big(100));
        };
        // aprOf divides by the amount, so a zero one, which text that is no number also becomes,
        // takes the other branch.
        if (!trimmed.isEmpty() && !a.eq(Big::zero())) {
            c.apr = aprOf(c.totalReward, a);
        } else {
            // No amount yet (a cleared form after a stake, too): the chosen
            // plan's own rate, as any amount short of its bonus earns it.
            const Big nominal(100);
            c.apr = aprOf(CUtil::calculatePer(nominal, Big(double(p.interestRate) / 100)).times(paidMonths), nominal);
        }
    }
    return c;
}

bool isAmountValid(const QString &amountText, const std::optional<QString> &balance)
{
    if (amountText.trimmed().isEmpty())
        return false;
    const std::optional<Big> amount = numberOf(amountText);
    if (!amount)
        return false;
    // An unknown balance is held as 0, so no amount is valid until it is known.
    const Big held = balance ? amountOf(*balance) : Big::zero();
    return amount->gt(Big::zero()) && amount->lte(held);
}

QString maxText(const std::optional<QString> &balance)
{
    return balance ? held_amount::roundedDown(*balance) : QString();
}

double bonusPercentage(const QString &amountText, const std::optional<PlanModel> &plan)
{
    // Also keeps the division below from a zero minimum. The result is not capped: 750 towards 500
    // gives 150.
    if (amountText.trimmed().isEmpty() || !plan || !(plan->bonusMinimumInvest > 0))
        return 0;
    return amountOf(amountText).div(Big(plan->bonusMinimumInvest)).times(Big(100)).toNumber();
}

QString acceptedInput(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+\\.?\\d{0,18}"));
    // Only the start is anchored, so the rest is cut off: "12.5x" gives "12.5", and "7." is kept
    // so that decimals can follow.
    const QRegularExpressionMatch m = pattern.match(text);
    return m.hasMatch() ? m.captured(0) : QString();
}

QString rateText(qint64 rate)
{
    QString text = doubleText(double(rate) / 100);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

bool isBonusQualified(double amount, double minimum)
{
    return minimum > 0 && Big(amount).gte(Big(minimum));
}

Big getBonusReward(double amount, double minimum, double bonus)
{
    return isBonusQualified(amount, minimum) ? CUtil::calculatePer(Big(amount), Big(bonus)) : Big::zero();
}

Big getTotalInterest(qint64 duration, double amount, double interest)
{
    return CUtil::calculatePer(Big(amount), Big(interest)).times(Big(monthsOf(duration)));
}

std::optional<QString> lockedPercent(const Big &locked, const Big &total)
{
    if (total.eq(Big::zero()))
        return std::nullopt;
    return locked.div(total).times(Big(100)).toStringAsFixed(2) + QStringLiteral(" %");
}

bool canStakeNative(const std::optional<QString> &coinBalance, const Big &stakeAmount)
{
    return coinBalance && !stakeAmount.eq(Big::zero()) && amountOf(*coinBalance).gt(stakeAmount);
}

Big owedCoins(bool native, const Big &amount, const Big &fee)
{
    return native ? amount.add(fee) : fee;
}

bool covers(const std::optional<QString> &balance, const Big &owed)
{
    return amountOf(balance.value_or(QString())).gte(owed);
}

Big nextWeekReward(const Big &pool, qint64 count)
{
    // The added one also keeps the divisor above 0 without any stakes: a pool of 100 gives 100 for
    // a count of 0 and 20 for 4.
    return pool.div(Big(count).add(Big(1)));
}

void mergeNative(QList<StakingModel> &held, const QList<StakingModel> &loaded)
{
    // By id through an index: a list of thousands merges in one pass.
    QHash<qint64, qsizetype> at;
    at.reserve(held.size());
    for (qsizetype i = 0; i < held.size(); ++i)
        at.insert(held[i].id, i);
    QSet<qsizetype> removed;
    for (const StakingModel &s : loaded) {
        if (s.status == 1) {
            // The index is updated with the append, so an id that comes twice in one load is added
            // once.
            if (!at.contains(s.id)) {
                at.insert(s.id, held.size());
                held.append(s);
            }
        } else if (const auto found = at.constFind(s.id); found != at.cend()) {
            // Only marked for now: taking it out here would shift the positions stored in the
            // index. Dropping the id lets a later active entry with it be appended afresh.
            removed.insert(*found);
            at.erase(found);
        }
    }
    if (removed.isEmpty())
        return;
    QList<StakingModel> kept;
    kept.reserve(held.size() - removed.size());
    for (qsizetype i = 0; i < held.size(); ++i)
        if (!removed.contains(i))
            kept.append(std::move(held[i]));
    held = std::move(kept);
}

void mergeProgram(QList<StakeDetailModel> &held, const QList<StakeDetailModel> &loaded)
{
    QHash<qint64, qsizetype> at;
    at.reserve(held.size());
    for (qsizetype i = 0; i < held.size(); ++i)
        at.insert(held[i].id, i);
    for (const StakeDetailModel &stake : loaded) {
        const auto found = at.constFind(stake.id);
        if (found != at.cend()) {
            held[*found] = stake;
        } else {
            at.insert(stake.id, held.size());
            held.append(stake);
        }
    }
}

QJsonArray rewardEntries(const std::optional<QJsonValue> &body)
{
    if (!body || !body->isObject())
        return {};
    const QJsonObject o = body->toObject();
    if (textOf(o.value(QLatin1String("status"))).toLower() != QLatin1String("true"))
        return {};
    const QJsonValue data = o.value(QLatin1String("data"));
    if (!data.isArray())
        return {};
    const QJsonArray entries = data.toArray();
    if (entries.size() <= kMaxRewardEntries)
        return entries;
    QJsonArray kept;
    for (qsizetype i = 0; i < kMaxRewardEntries; ++i)
        kept.append(entries.at(i));
    return kept;
}

Big rewardAmount(const QJsonObject &entry)
{
    try {
        return outside_number::toBig(textOf(entry.value(QLatin1String("rewardAmt"))).trimmed());
    } catch (const std::exception &) {
        return Big::zero();
    }
}

QString rewardDate(const QJsonObject &entry)
{
    return textOf(entry.value(QLatin1String("rewardDate"))).left(kMaxRewardDate);
}

Big rewardTotal(const QJsonArray &entries)
{
    Big total = Big::zero();
    for (const QJsonValue &entry : entries) {
        const QJsonObject o = entry.toObject();
        if (textOf(o.value(QLatin1String("rewardStatus"))) == QLatin1String("0"))
            continue;
        total = total.add(rewardAmount(o));
    }
    return total;
}

ClaimAction claimAction(const StakeDetailModel &stake, qint64 nowMs)
{
    // The end is tested first, so an ended stake gets the full claim even while interest is due.
    // Both times must be in milliseconds, and a stake ending exactly now has not passed its end.
    if (stake.endAt < nowMs)
        return ClaimAction::Full;
    if (stake.unClaimAmount > 0)
        return ClaimAction::Monthly;
    return ClaimAction::None;
}

std::optional<QString> rewardHash(const QJsonObject &entry)
{
    if (textOf(entry.value(QLatin1String("rewardStatus"))) != QLatin1String("1"))
        return std::nullopt;
    const QString hash = textOf(entry.value(QLatin1String("rewardTrxHash")));
    const QString lower = hash.toLower();
    // A JSON null has become the word "null" by now, so it is turned away here with the literal
    // words.
    if (lower == QLatin1String("undefined") || lower == QLatin1String("null") || !isTransactionHash(hash))
        return std::nullopt;
    return hash;
}

} // namespace stake_rules

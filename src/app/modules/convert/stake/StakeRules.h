#pragma once
// What the stake tab decides without widgets or a chain: the programme
// form's calculator, the amount's validity and MAX, the bonus progress, the
// figures of an own programme stake, the product cards' figures, the merge of
// loaded stakes into the held lists and the staking pool API's answers.
// Amount texts that are not numbers count as 0: nothing here throws.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

#include "core/decimal/Big.h"
#include "core/stake/StakeModels.h"

namespace stake_rules {

// The native stakes' total is a share of this many coins.
inline constexpr int kNativeSupply = 45702970;
inline const QString kStakeNotAvailable = QStringLiteral("Stake Not Available, Please try after sometime.");

// Whole days and whole 30-day months of a duration in seconds.
qint64 daysOf(qint64 seconds);
qint64 monthsOf(qint64 seconds);

// The value of a decimal text, 0 for an empty text or one that is no number.
Big amountOf(const QString &text);

struct Calculation
{
    Big monthlyReward = Big::zero();
    std::optional<bool> bonusQualified; // none: the plan has no bonus
    std::optional<Big> bonusReward;
    qint64 months = 0;
    Big totalReward = Big::zero();
    Big totalReturn = Big::zero();
    Big apr = Big::zero();
};
// The calculator for the amount text and plan (none: every value 0). With no
// amount (empty or 0) the figures are 0 but the APR is the plan's own.
Calculation calculate(const QString &amountText, const std::optional<PlanModel> &plan);
// One name for one figure, on the form and on an own stake's card: the
// interest with the bonus, and that with the amount staked.
inline const QString kTotalReward = QStringLiteral("Total Reward");
inline const QString kTotalReturn = QStringLiteral("Total Return");

// Above 0 and not above the balance (none: 0).
bool isAmountValid(const QString &amountText, const std::optional<QString> &balance);
// The balance cut (never rounded up) to 4 places, so MAX stays within it;
// "" while it is not known.
QString maxText(const std::optional<QString> &balance);
// How far the amount is towards the plan's bonus minimum, in percent.
double bonusPercentage(const QString &amountText, const std::optional<PlanModel> &plan);
// The leading part of an edited amount that the field keeps
// ("^\d+\.?\d{0,18}"); "" when it does not begin with a digit.
QString acceptedInput(const QString &text);
// A rate in hundredths of a percent as a percent with at least one decimal
// (150: "1.5", 200: "2.0").
QString rateText(qint64 rate);

// An own programme stake's figures.
bool isBonusQualified(double amount, double minimum);
Big getBonusReward(double amount, double minimum, double bonus);
Big getTotalInterest(qint64 duration, double amount, double interest);

// "<share with 2 places> %" of `total`; none when total is 0.
std::optional<QString> lockedPercent(const Big &locked, const Big &total);
// The native "Stake Now": a known coin balance strictly above a stake
// amount that is not 0.
bool canStakeNative(const std::optional<QString> &coinBalance, const Big &stakeAmount);
// What a stake's confirmation asks the coin balance to cover: the fee of a
// programme stake (its amount is paid in the token), the amount and the fee
// of a native stake.
Big owedCoins(bool native, const Big &amount, const Big &fee);
// The balance text (none or no number: 0) covers `owed`.
bool covers(const std::optional<QString> &balance, const Big &owed);

// The pool's balance shared by the stakes and the next one.
Big nextWeekReward(const Big &pool, qint64 count);

// Active stakes are appended when not held, others removed by id; held
// entries are kept as they are.
void mergeNative(QList<StakingModel> &held, const QList<StakingModel> &loaded);
// Each loaded stake, in order, replaces the entry with the same id, or is
// appended.
void mergeProgram(QList<StakeDetailModel> &held, const QList<StakeDetailModel> &loaded);

// The reward entries of a staking pool answer: its "data" when "status" is
// true (a bool or any letter case of "true") and "data" is a list (its first
// kMaxRewardEntries entries); else none.
inline constexpr qsizetype kMaxRewardEntries = 20000;
QJsonArray rewardEntries(const std::optional<QJsonValue> &body);
// An entry's "rewardAmt", read by the rule for numbers from outside: 0 when
// it is no decimal number, negative, too long or of a huge exponent.
Big rewardAmount(const QJsonObject &entry);
// The sum of the entries' "rewardAmt" but those whose "rewardStatus" is "0";
// an amount that rewardAmount counts as 0 adds nothing.
Big rewardTotal(const QJsonArray &entries);
// An entry's "rewardDate" as shown: its text, cut to kMaxRewardDate characters.
inline constexpr qsizetype kMaxRewardDate = 40;
QString rewardDate(const QJsonObject &entry);

// What a programme stake's claim button does, decided when it is drawn:
// the full claim once the stake's end has passed (even with nothing
// unclaimed), else the monthly claim while interest is due, else nothing.
enum class ClaimAction { Full, Monthly, None };
ClaimAction claimAction(const StakeDetailModel &stake, qint64 nowMs);

// A reward entry's payment hash: its "rewardTrxHash" when "rewardStatus" is
// "1" and the text is a transaction hash (never "undefined" or "null").
std::optional<QString> rewardHash(const QJsonObject &entry);

} // namespace stake_rules

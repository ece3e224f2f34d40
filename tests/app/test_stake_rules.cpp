// The stake tab's calculator, form checks, figures, merges and pool answers.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/modules/convert/stake/StakeRules.h"

namespace test_stake_rules {

using namespace stake_rules;

namespace {
// Durations in the plans are in seconds, so 90 * kDay is 7776000, the value
// OwnStakeFiguresCountWholeMonths passes directly.
constexpr qint64 kDay = 86400;

// Figures such as 365 / 30 have no finite decimal form, so they are compared at a fixed number of
// places, where a half rounds up: 45.625 at two places reads 45.63.
QString fixed(const Big &value, int places)
{
    return value.toStringAsFixed(places);
}

// Both branches are wrapped in QJsonValue because the conditional needs one common type. Text that
// does not parse gives a null document and so comes out as an empty object, with no parse error
// reported.
QJsonValue json(const char *text)
{
    return QJsonDocument::fromJson(text).isArray() ? QJsonValue(QJsonDocument::fromJson(text).array())
                                                   : QJsonValue(QJsonDocument::fromJson(text).object());
}
} // namespace

// Each row fixes every figure of one calculation. For 1000 at 250 over 90 days, the rate is 2.5 %,
// so a month earns 25, three months earn 75, and the APR is 7.5 % * 365 / 90 = 30.42.
TEST(StakeRules, CalculatorTable)
{
    struct Case
    {
        const char *amount;
        // In order: duration, monthly rate in hundredths of a percent, bonus rate in the same
        // unit, and the smallest amount that earns the bonus. The last two are 0 for a plan
        // without a bonus.
        PlanModel plan;
        const char *monthly;
        qint64 months;
        const char *total;
        const char *totalReturn;
        const char *apr; // 2 places
        // Three states: empty when the plan has no bonus at all, false when the amount is below
        // the minimum, true once it is reached. The comparison below tells empty from false.
        std::optional<bool> qualified;
        const char *bonus; // "" when none
    };
    const Case cases[] = {
        {"1000", {90 * kDay, 250, 0, 0}, "25", 3, "75", "1075", "30.42", std::nullopt, ""},
        // Shorter than 30 days: 0 months, yet one month of reward.
        {"1000", {20 * kDay, 250, 0, 0}, "25", 0, "25", "1025", "45.63", std::nullopt, ""},
        {"400", {30 * kDay, 100, 100, 500}, "4", 1, "4", "404", "12.17", false, "0"},
        // At the bonus minimum: 1 % once, not per month.
        {"500", {90 * kDay, 100, 100, 500}, "5", 3, "20", "520", "16.22", true, "5"},
        // No amount yet: the figures are 0, the APR is the chosen plan's (no bonus reached).
        {"", {90 * kDay, 100, 100, 500}, "0", 3, "0", "0", "12.17", false, "0"},
        {"  ", {30 * kDay, 150, 0, 0}, "0", 1, "0", "0", "18.25", std::nullopt, ""},
        {"0", {30 * kDay, 150, 0, 0}, "0", 1, "0", "0", "18.25", std::nullopt, ""},
        {"", {90 * kDay, 250, 0, 0}, "0", 3, "0", "0", "30.42", std::nullopt, ""},
        {"", {20 * kDay, 250, 0, 0}, "0", 0, "0", "0", "45.63", std::nullopt, ""},
    };
    for (const Case &c : cases) {
        // All rows share the same assertions, so the trace names the amount and plan of the row
        // that failed.
        SCOPED_TRACE(std::string(c.amount) + " / " + std::to_string(c.plan.duration / kDay) + " days");
        const Calculation r = calculate(QString::fromLatin1(c.amount), c.plan);
        EXPECT_EQ(r.monthlyReward.toString(), c.monthly);
        EXPECT_EQ(r.months, c.months);
        EXPECT_EQ(r.totalReward.toString(), c.total);
        EXPECT_EQ(r.totalReturn.toString(), c.totalReturn);
        EXPECT_EQ(fixed(r.apr, 2), c.apr);
        EXPECT_EQ(r.bonusQualified, c.qualified);
        EXPECT_EQ(r.bonusReward ? r.bonusReward->toString() : QString(), c.bonus);
    }
    // The exact value behind the 45.63 in the table: 2.5 % for 20 days scaled to a year is 2.5 *
    // 365 / 20. It shows that calculate leaves the APR unrounded here.
    EXPECT_EQ(calculate("1000", PlanModel{20 * kDay, 250, 0, 0}).apr.toString(), "45.625");
    // Without a chosen plan there is no rate to fall back on, so even the APR is 0, unlike an
    // empty amount with a plan.
    const Calculation none = calculate("100", std::nullopt);
    EXPECT_EQ(none.totalReward.toString(), "0");
    EXPECT_EQ(none.apr.toString(), "0");
    EXPECT_FALSE(none.bonusQualified.has_value());
}

TEST(StakeRules, AmountValidityMaxAndInput)
{
    struct Valid
    {
        const char *amount;
        std::optional<QString> balance;
        bool valid;
    };
    // An amount must be a number above zero and at most the balance, with equality allowed.
    // Surrounding blanks are ignored, and an unknown balance makes even a good amount invalid.
    const Valid valids[] = {
        {"", QString("10"), false},        {"0", QString("10"), false},  {"10", QString("10"), true},
        {"10.0001", QString("10"), false}, {" 5 ", QString("10"), true}, {"5", std::nullopt, false},
        {"abc", QString("10"), false},
    };
    for (const Valid &v : valids)
        EXPECT_EQ(isAmountValid(QString::fromLatin1(v.amount), v.balance), v.valid) << v.amount;

    // Cut to four places, never past the balance.
    const std::pair<const char *, const char *> maxes[] = {
        {"409.358979000000000000", "409.3589"},
        {"12.34567", "12.3456"},
        {"12.34562", "12.3456"},
        {"1.99999999999999999999", "1.9999"},
        {"1200", "1200.0000"},
        {"0.00009", "0.0000"},
        {"0", "0.0000"},
    };
    // Rounding would break this: 12.34567 would become 12.3457, more than is held. The result is
    // padded to four places, so 1200 gives 1200.0000.
    for (const auto &[balance, max] : maxes) {
        EXPECT_EQ(maxText(QString(balance)), max) << balance;
        // Ties the two functions together: the filled-in maximum must pass the amount check,
        // except where the cut leaves nothing, as 0.00009 does, since zero is not a valid amount.
        EXPECT_EQ(isAmountValid(maxText(QString(balance)), QString(balance)), Big(max).gt(Big::zero())) << balance;
    }
    EXPECT_EQ(maxText(std::nullopt), "");

    // Input is cut back to the part that still reads as an amount. A leading point leaves nothing,
    // and decimals stop at 18, so the nineteenth digit is dropped.
    EXPECT_EQ(acceptedInput("12.5a"), "12.5");
    EXPECT_EQ(acceptedInput(".5"), "");
    EXPECT_EQ(acceptedInput("1." + QString(19, u'1')), "1." + QString(18, u'1'));
    EXPECT_EQ(acceptedInput("7"), "7");

    // Hundredths of a percent become percent with at least one decimal, and a second one where it
    // is needed: 200 gives 2.0 and 125 gives 1.25.
    EXPECT_EQ(rateText(150), "1.5");
    EXPECT_EQ(rateText(200), "2.0");
    EXPECT_EQ(rateText(125), "1.25");
    EXPECT_EQ(rateText(0), "0.0");

    // The percentage is the amount's share of the bonus minimum, here 100, and is not capped: 250
    // gives 250. A zero minimum yields 0 instead of a division by zero.
    const PlanModel bonusPlan{90 * kDay, 250, 100, 100};
    EXPECT_DOUBLE_EQ(bonusPercentage("50", bonusPlan), 50);
    EXPECT_DOUBLE_EQ(bonusPercentage("250", bonusPlan), 250);
    EXPECT_DOUBLE_EQ(bonusPercentage("", bonusPlan), 0);
    EXPECT_DOUBLE_EQ(bonusPercentage("50", PlanModel{90 * kDay, 250, 100, 0}), 0);
    EXPECT_DOUBLE_EQ(bonusPercentage("50", std::nullopt), 0);
}

TEST(StakeRules, OwnStakeFiguresCountWholeMonths)
{
    EXPECT_EQ(getTotalInterest(30 * kDay, 100, 2.5).toString(), "2.5");
    // Unlike the calculator, which grants one month of reward to a plan shorter than 30 days, this
    // figure gives nothing before the first full month.
    EXPECT_EQ(getTotalInterest(29 * kDay, 100, 2.5).toString(), "0");
    EXPECT_EQ(fixed(getTotalInterest(7776000, 100, 1.5), 2), "4.50");
    // A minimum of 0 means the plan has no bonus, so no amount qualifies, although 100 is above 0.
    // Reaching the minimum exactly is enough.
    EXPECT_FALSE(isBonusQualified(100, 0));
    EXPECT_TRUE(isBonusQualified(100, 100));
    EXPECT_EQ(getBonusReward(100, 100, 2).toString(), "2");
    EXPECT_EQ(getBonusReward(99, 100, 2).toString(), "0");
}

TEST(StakeRules, ProductFigures)
{
    // Two decimals and the percent sign are part of the returned text, so the whole string is
    // compared.
    EXPECT_EQ(lockedPercent(Big("4570297"), Big(kNativeSupply)), QString("10.00 %"));
    EXPECT_EQ(lockedPercent(Big("1"), Big("3")), QString("33.33 %"));
    // A zero supply shows nothing new instead of failing.
    EXPECT_EQ(lockedPercent(Big("1"), Big::zero()), std::nullopt);
    // The balance must exceed the second figure strictly: exactly 15 fails, and one unit in the
    // eighteenth decimal more passes. A zero figure or an unknown balance also refuses.
    EXPECT_FALSE(canStakeNative(QString("15"), Big("15")));
    EXPECT_TRUE(canStakeNative(QString("15.000000000000000001"), Big("15")));
    EXPECT_FALSE(canStakeNative(QString("100"), Big::zero()));
    EXPECT_FALSE(canStakeNative(std::nullopt, Big("15")));
    // The second argument shrinks the reward: 0 leaves it whole, 6 leaves a seventh of it.
    EXPECT_EQ(nextWeekReward(Big("700"), 0).toString(), "700");
    EXPECT_EQ(nextWeekReward(Big("700"), 6).toString(), "100");
}

TEST(StakeRules, MergesKeepEachStakeOnce)
{
    const auto native = [](qint64 id, int status) {
        StakingModel m;
        m.id = id;
        m.status = status;
        m.amount = Big(id);
        return m;
    };
    // Stake 1 is held with status 1 and loaded again with status 2, which removes it. Stake 3 is
    // loaded twice but added once, so stakes 2 and 3 remain, in that order.
    QList<StakingModel> held{native(1, 1), native(2, 1)};
    QList<StakingModel> loaded{native(2, 1), native(1, 2), native(3, 1), native(3, 1)};
    loaded[0].amount = Big("99"); // a held entry is not replaced
    mergeNative(held, loaded);
    ASSERT_EQ(held.size(), 2);
    EXPECT_EQ(held[0].id, 2);
    EXPECT_EQ(held[0].amount.toString(), "2");
    EXPECT_EQ(held[1].id, 3);

    QList<StakeDetailModel> program;
    StakeDetailModel a;
    a.id = 7;
    a.index = 0;
    StakeDetailModel b;
    b.id = 9;
    b.index = 1;
    mergeProgram(program, {a, b});
    // Program stakes merge the other way from native ones: a repeated entry replaces the held one
    // in its place, so the closed state arrives without adding a third entry.
    a.isClose = true;
    mergeProgram(program, {a});
    ASSERT_EQ(program.size(), 2);
    EXPECT_TRUE(program[0].isClose);
    EXPECT_EQ(program[1].index, 1);
}

TEST(StakeRules, PoolAnswersAndRewardTotals)
{
    struct Case
    {
        const char *body;
        int entries;
    };
    // Entries are taken when the status is true, as a boolean or as text in any letter case, and
    // the data is a list. Otherwise the result is an empty list.
    const Case cases[] = {
        {R"({"status": true, "data": [{"rewardAmt": "1"}, {"rewardAmt": "2"}]})", 2},
        {R"({"status": "TRUE", "data": [{"rewardAmt": "1"}]})", 1},
        {R"({"status": "true", "data": {"rewardAmt": "1"}})", 0}, // an object, not a list
        {R"({"status": "false", "data": [{"rewardAmt": "1"}]})", 0},
        {R"({"status": false, "data": [{"rewardAmt": "1"}]})", 0},
        {R"({"data": [{"rewardAmt": "1"}]})", 0},
        {R"([1, 2])", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rewardEntries(json(c.body)).size(), c.entries) << c.body;
    EXPECT_TRUE(rewardEntries(std::nullopt).isEmpty());

    const QJsonArray entries = json(R"([
        {"rewardStatus": "1", "rewardAmt": "1.25"},
        {"rewardStatus": "0", "rewardAmt": "100"},
        {"rewardStatus": 2, "rewardAmt": 0.5},
        {"rewardStatus": "1", "rewardAmt": "lots"},
        {"rewardStatus": "1"}
    ])")
                                   .toArray();
    // Statuses 1 and 2 count, given as text or number, while status 0 does not. An unreadable or
    // missing amount adds 0, so the sum is 1.25 + 0.5 = 1.75.
    EXPECT_EQ(rewardTotal(entries).toString(), "1.75");
    EXPECT_EQ(rewardTotal(json(R"([{"rewardStatus": "0", "rewardAmt": "3"}])").toArray()).toString(), "0");

    // Amounts from the pool are outside numbers: what cannot be read, is
    // negative or would expand beyond reason counts as 0, at once.
    const char *hostile[] = {
        "1e999999999",
        "-5e30",
        "abc",
        "-0.5",
        "1e101",
        "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"};
    for (const char *amount : hostile) {
        const QJsonObject entry{{"rewardStatus", "1"}, {"rewardAmt", amount}};
        EXPECT_EQ(rewardAmount(entry).toString(), "0") << amount;
        // A refused amount must not spoil its neighbours: the valid 2 beside it still makes the
        // total.
        EXPECT_EQ(rewardTotal(QJsonArray{entry, QJsonObject{{"rewardStatus", "1"}, {"rewardAmt", "2"}}}).toString(), "2")
            << amount;
    }
    // Exponent notation as such is accepted; it is the size that gets 1e101 refused above.
    EXPECT_EQ(rewardAmount(QJsonObject{{"rewardAmt", "1e2"}}).toString(), "100");
    EXPECT_EQ(rewardDate(QJsonObject{{"rewardDate", QString(5000, u'9')}}).size(), kMaxRewardDate);
    // Five entries over the limit show that a long list is cut to kMaxRewardEntries rather than
    // rejected as a whole.
    QJsonArray many;
    for (int i = 0; i < kMaxRewardEntries + 5; ++i)
        many.append(QJsonObject{{"rewardAmt", "1"}});
    EXPECT_EQ(rewardEntries(QJsonObject{{"status", true}, {"data", many}}).size(), kMaxRewardEntries);
}

TEST(StakeRules, AConfirmationIsCoveredWhenTheCoinBalanceHoldsWhatIsOwed)
{
    // The programme pays its amount in the token: the coin covers the fee
    // alone. A native stake pays amount and fee in the coin.
    struct Case
    {
        bool native;
        const char *amount;
        const char *fee;
        std::optional<QString> balance;
        bool covered;
    };
    // A native stake of 15 with a fee of 0.002 owes 15.002, and a balance of exactly that is
    // enough. When nothing is owed, even an unknown balance covers it; otherwise an unknown or
    // unreadable balance does not.
    const Case cases[] = {
        {false, "100", "0.002", QString("0.002"), true},  {false, "100", "0.002", QString("0.0019"), false},
        {false, "100", "0.002", QString("5"), true},      {false, "100", "0", std::nullopt, true},
        {false, "100", "0.002", std::nullopt, false},     {true, "15", "0.002", QString("15.002"), true},
        {true, "15", "0.002", QString("15.0019"), false}, {true, "15", "0.002", QString("15"), false},
        {true, "15", "0.002", QString("lots"), false},    {true, "0", "0.002", QString("0.002"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(covers(c.balance, owedCoins(c.native, Big(c.amount), Big(c.fee))), c.covered)
            << c.native << " " << c.amount << " " << c.fee << " " << c.balance.value_or("none").toStdString();
}

TEST(StakeRules, ClaimButtonTable)
{
    // A fixed moment passed into claimAction keeps the rows independent of the clock and lets the
    // exact boundary be tested.
    const qint64 now = 1'700'000'000'000;
    struct Case
    {
        qint64 endAt;
        double unclaimed;
        ClaimAction action;
    };
    const Case cases[] = {
        {now - 1, 0, ClaimAction::Full}, // ended: a full claim even with nothing due
        {now - 1, 2.5, ClaimAction::Full},  {now + 1000, 2.5, ClaimAction::Monthly},
        {now + 1000, 0, ClaimAction::None}, {now, 0, ClaimAction::None}, // ends this very moment: not yet passed
    };
    for (const Case &c : cases) {
        StakeDetailModel s;
        s.endAt = c.endAt;
        s.unClaimAmount = c.unclaimed;
        EXPECT_EQ(claimAction(s, now), c.action) << c.endAt - now << " " << c.unclaimed;
    }
}

// A hash is returned for status 1, as text or number, and when it has the form 0x plus 64 hex
// digits. Status 2 counts in rewardTotal, yet gives no hash to view here.
TEST(StakeRules, RewardViewOnlyForAPaidTransactionHash)
{
    const QString hash = "0x" + QString(64, u'a');
    struct Case
    {
        QJsonValue status;
        QJsonValue trxHash;
        bool viewable;
    };
    const Case cases[] = {
        {"1", hash, true},
        {1, hash, true},
        {"1", "UNDEFINED", false},
        {"1", "Null", false},
        {"1", "javascript:alert(1)", false},
        {"1", "0x1234", false},
        {"0", hash, false},
        {"2", hash, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rewardHash(QJsonObject{{"rewardStatus", c.status}, {"rewardTrxHash", c.trxHash}}).has_value(), c.viewable)
            << c.trxHash.toString().toStdString();
}

} // namespace test_stake_rules

/*
 * Turns stake models and reward entries into rows of finished text, so a view has nothing left to
 * compute. Amounts and rewards become 18-place text, dates share one pattern, and the interest,
 * bonus and claim action come from stake_rules. No state is kept here; the current time and the
 * open panel's index come in as arguments.
 */
#include "app/modules/convert/stake/StakeRows.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSet>

#include "core/utils/Web3Utils.h"

namespace stake_rows {

namespace {

QString dateOf(const QDateTime &time)
{
    return web3_wallet_backend::Utils::parseTimestamp(time, kDatePattern);
}

QString eighteen(const Big &value)
{
    return value.toStringAsFixed(18);
}

} // namespace

int ProgrammeRow::kind() const
{
    // Bits tell which optional parts an open panel has: with a bonus and an earlier claim it is 1
    // + 2 + 4 = 7. A shut panel is 0 whatever it holds, and bit 1 keeps an open one from ever
    // being 0.
    if (!open)
        return 0;
    return 1 | (bonus ? 2 : 0) | (lastClaim ? 4 : 0) | (closed ? 8 : 0);
}

QList<NativeRow> nativeRows(const QList<StakingModel> &stakes, const QString &ticker, const QList<qint64> &withRewards)
{
    const QSet<qint64> rewarded(withRewards.cbegin(), withRewards.cend());
    QList<NativeRow> rows;
    rows.reserve(stakes.size());
    for (const StakingModel &s : stakes) {
        if (s.status != 1)
            continue;
        rows.append({s.id, QStringLiteral("Stake ") + QString::number(s.id), dateOf(s.startTime), eighteen(s.amount), ticker,
                     rewarded.contains(s.id)});
    }
    return rows;
}

ProgrammeRow programmeRow(const StakeDetailModel &stake, int position, bool open, const QString &ticker, qint64 nowMs)
{
    ProgrammeRow row;
    row.id = stake.id;
    row.position = position;
    row.open = open;
    row.title = QStringLiteral("Stake ") + QString::number(position + 1);
    row.date = dateOf(QDateTime::fromMSecsSinceEpoch(stake.createdAt));
    const Big amount(stake.amount);
    row.amount = eighteen(amount);
    row.ticker = ticker;
    row.term = QString::number(stake_rules::daysOf(stake.duration)) + QStringLiteral(" Days");
    const Big interest = stake_rules::getTotalInterest(stake.duration, stake.amount, stake.interest);
    row.reward = eighteen(interest);
    // Zero when the minimum is not reached, so it can go into the total unconditionally, while
    // row.bonus stays unset.
    const Big bonus = stake_rules::getBonusReward(stake.amount, stake.bonusMinInv, stake.bonus);
    if (stake_rules::isBonusQualified(stake.amount, stake.bonusMinInv))
        row.bonus = eighteen(bonus);
    row.totalReturn = eighteen(interest.add(amount).add(bonus));
    row.claimed = eighteen(Big(stake.claimedAmount));
    if (stake.claimedAmount > 0)
        row.lastClaim = dateOf(QDateTime::fromMSecsSinceEpoch(stake.claimAt));
    row.closed = stake.isClose;
    row.claimText = QStringLiteral("Claim ") + Big(stake.unClaimAmount).toStringAsFixed(4) + QLatin1Char(' ') + ticker;
    row.action = stake_rules::claimAction(stake, nowMs);
    return row;
}

QList<ProgrammeRow> programmeRows(const QList<StakeDetailModel> &stakes, int openIndex, const QString &ticker, qint64 nowMs)
{
    QList<ProgrammeRow> rows;
    rows.reserve(stakes.size());
    // An index outside the list, such as -1, opens no panel.
    for (int i = 0; i < stakes.size(); ++i)
        rows.append(programmeRow(stakes[i], i, i == openIndex, ticker, nowMs));
    return rows;
}

RewardHistory rewardHistory(const QJsonArray &entries)
{
    RewardHistory history;
    // The total leaves out entries with status "0", yet the loop below still gives them a row, so
    // the rows shown can add up to more.
    history.total = eighteen(stake_rules::rewardTotal(entries));
    history.rows.reserve(entries.size());
    int index = 0;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        history.rows.append({index++, stake_rules::rewardDate(entry), eighteen(stake_rules::rewardAmount(entry)),
                             stake_rules::rewardHash(entry)});
    }
    return history;
}

} // namespace stake_rows

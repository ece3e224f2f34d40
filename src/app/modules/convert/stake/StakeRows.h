#pragma once
// What one row of the stake tab's own-stake lists and of a reward history
// shows, worked out without widgets (off the UI thread for long lists), so
// the views only draw it. Rows compare by value: a list delivered again
// unchanged changes no row.
#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

#include "app/modules/convert/stake/StakeRules.h"
#include "core/stake/StakeModels.h"

namespace stake_rows {

// An active native stake's card.
struct NativeRow
{
    qint64 id = 0;
    QString title;  // "Stake <id>"
    QString date;   // its start
    QString amount; // 18 places
    QString ticker;
    bool hasRewards = false; // "Reward History" enabled

    bool operator==(const NativeRow &) const = default;
};

// A programme stake's panel; the open one also shows its terms.
struct ProgrammeRow
{
    qint64 id = 0;
    int position = 0; // in the controller's list: what a claim names
    bool open = false;
    QString title; // "Stake <position + 1>"
    QString date;  // its creation
    QString amount;
    QString ticker;
    QString term;                     // "<days> Days"
    QString reward;                   // 18 places
    std::optional<QString> bonus;     // only when the bonus is reached
    QString totalReturn;              // amount + interest + bonus
    QString claimed;                  // 18 places
    std::optional<QString> lastClaim; // only after a first claim
    bool closed = false;              // "Completed" instead of the claim button
    QString claimText;                // "Claim <4 places> <ticker>"
    stake_rules::ClaimAction action = stake_rules::ClaimAction::None;

    // Rows of one kind have one height.
    int kind() const;
    bool operator==(const ProgrammeRow &) const = default;
};

// One entry of a reward history.
struct RewardRow
{
    int index = 0;
    QString date;   // at most stake_rules::kMaxRewardDate characters
    QString amount; // 18 places
    std::optional<QString> hash;

    bool operator==(const RewardRow &) const = default;
};

inline const QString kDatePattern = QStringLiteral("dd MMM yyyy hh:mm a");

// Only active stakes (status 1) make rows.
QList<NativeRow> nativeRows(const QList<StakingModel> &stakes, const QString &ticker, const QList<qint64> &withRewards);
// `now` decides the claim action; panel `openIndex` is open.
QList<ProgrammeRow> programmeRows(const QList<StakeDetailModel> &stakes, int openIndex, const QString &ticker, qint64 nowMs);
ProgrammeRow programmeRow(const StakeDetailModel &stake, int position, bool open, const QString &ticker, qint64 nowMs);

struct RewardHistory
{
    QString total; // 18 places
    QList<RewardRow> rows;
};
RewardHistory rewardHistory(const QJsonArray &entries);

} // namespace stake_rows

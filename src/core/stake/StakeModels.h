#pragma once
// What the stake tab shows of the two staking contracts: a plan of the token
// stake programme, one of the wallet's programme stakes and one of its
// native-coin stakes. Whole tokens and coins; times as the Parts of the tab
// read them.
#include <QDateTime>
#include <QJsonObject>

#include "core/decimal/Big.h"

struct PlanModel
{
    qint64 duration = 0;           // seconds
    qint64 interestRate = 0;       // hundredths of a percent a month (250: 2.5 %)
    qint64 bonusRate = 0;          // hundredths of a percent of the amount, paid once
    double bonusMinimumInvest = 0; // whole tokens; 0: no bonus

    bool operator==(const PlanModel &) const = default;
};

struct StakeDetailModel
{
    qint64 id = 0; // the contract's stakeID
    int index = 0; // the stake's own index for this wallet on the contract: claims name it
    qint64 duration = 0;
    double interest = 0;    // percent a month
    double bonus = 0;       // percent of the amount
    double bonusMinInv = 0; // whole tokens
    double amount = 0;
    double claimedAmount = 0;
    double unClaimAmount = 0;
    bool isClose = false;
    qint64 createdAt = 0; // milliseconds since the epoch
    qint64 endAt = 0;
    qint64 claimAt = 0;

    bool operator==(const StakeDetailModel &) const = default;
};

struct StakingModel
{
    qint64 id = 0;
    Big amount = Big::zero(); // whole coins
    QDateTime startTime;      // local time
    int status = 0;           // 1 while active

    // {"id", "amount" (18 places), "startTime" (ISO-8601), "status"}.
    QJsonObject toJson() const;
};

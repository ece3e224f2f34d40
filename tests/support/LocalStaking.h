#pragma once
// The stake tab's side of the local network profile: the token stake
// programme (StakeProgram over BRVN, three plans, holding BRVN for the
// interest it pays) and the native staking contract (NativeStaking, 15 BRV a
// stake) on the own chain, a funded reward pool wallet, the staking pool API
// on a stand-in server of its own ("/apiCustom/stake/<id>") and the BRVN icon
// at the token server's "/images/<BRVN contract>.png".
//
// The pool API answers a stake without scripted entries with three weekly
// payments (defaultRewards(): two paid, the newest not yet), so the reward
// history opens on every stake of the profile; setRewards() scripts the
// whole answer body of one stake.
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>

#include "core/common/BigInt.h"
#include "support/Ganache.h"
#include "support/HttpFake.h"

namespace testing_support {

class LocalStaking
{
public:
    static constexpr const char *kRewardPool = "0x00000000000000000000000000000000000b0071";
    static constexpr int kPoolCoins = 700;
    static constexpr int kStakeCoins = 15;
    static constexpr int kProgrammeTokens = 100000; // BRVN the programme holds for interest

    // Deploys both contracts from `deployerIndex`, funds them and the pool,
    // and serves the icon on `tokenServer`.
    LocalStaking(const Ganache &chain, HttpFake &tokenServer, const QString &brvn, int deployerIndex);
    ~LocalStaking();

    QString stakeProgram() const { return m_program; } // lower case
    QString staking() const { return m_staking; }
    HttpFake &poolApi() const { return *m_poolApi; }
    // The settings that point the wallet at it.
    QJsonObject settings() const;

    void setRewards(qint64 stakeId, const QJsonValue &body) { m_rewards.insert(stakeId, body); }
    // The answer of a stake without scripted entries.
    static QJsonObject defaultRewards(qint64 stakeId);
    // Sets the amount every new native stake pays (whole-coin units, wei).
    void setStakeAmount(const BigInt &units) const;

private:
    const Ganache &m_chain;
    int m_deployer;
    QString m_program;
    QString m_staking;
    QString m_brvn;
    std::unique_ptr<HttpFake> m_poolApi;
    QHash<qint64, QJsonValue> m_rewards;
};

} // namespace testing_support

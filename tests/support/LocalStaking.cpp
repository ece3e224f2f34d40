/*
 * Builds the staking side of a local test chain in one constructor: it deploys two contracts,
 * funds them and a pool wallet, then sets up the HTTP routes for the token icon and the reward
 * history. Each set-up transaction after the deployments goes through sendChecked(), so a reverted
 * one throws out of the constructor instead of leaving a half-prepared profile. The reward route
 * looks its answer up per request, which lets a test script a stake at a later time. settings()
 * comes last, since the addresses and the server origin it returns exist only once construction is
 * done.
 */
#include "support/LocalStaking.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

#include <stdexcept>

#include "core/contracts/Erc20.h"
#include "core/eth/Hex.h"
#include "support/Contracts.h"
#include "support/Deploy.h"

namespace testing_support {

namespace {

// Base units in one whole coin or token (18 decimals); amounts sent to the chain are whole numbers
// of these.
const BigInt kUnit("1000000000000000000");
constexpr qint64 kDay = 86400;

// Sends one transaction and throws unless its receipt reports success. Empty data marks a plain
// coin transfer, for which 21000 gas is the exact cost; a contract call gets a ceiling of 300000
// instead.
void sendChecked(const Ganache &chain, int fromIndex, const QString &to, const BigInt &value, const QByteArray &data)
{
    const QString hash = chain.sendTransaction(fromIndex, to, value, data, data.isEmpty() ? 21000 : 300000);
    // A reverted transaction is still mined and still has a hash, so only the status tells success
    // from failure.
    if (chain.receipt(hash).value(QLatin1String("status")).toString() != QLatin1String("0x1"))
        throw std::runtime_error(("staking set-up transaction failed: " + hash).toStdString());
}

// Encodes a call from the ABI in the test artifact, so the arguments must match the contract
// function in number, order and type.
QByteArray callOf(const QString &artifact, const QString &function, const ethabi::Value::List &args)
{
    return ethabi::ContractAbi::fromJson(contractArtifact(artifact).abi).function(function).encodeCall(args);
}

} // namespace

LocalStaking::LocalStaking(const Ganache &chain, HttpFake &tokenServer, const QString &brvn, int deployerIndex)
    : m_chain(chain), m_deployer(deployerIndex), m_brvn(brvn.toLower())
{
    m_program = deployTestContract(chain, QStringLiteral("StakeProgram"), {m_brvn}, deployerIndex);
    const QString program = QStringLiteral("StakeProgram");
    // 30 days at 1.5 % a month; 90 days at 2.5 % with a 1 % bonus from 500;
    // 180 days at 3 % with a 2 % bonus from 1000.
    sendChecked(chain, deployerIndex, m_program, 0,
                callOf(program, "addPlan", {BigInt(30 * kDay), BigInt(150), BigInt(0), BigInt(0)}));
    // Durations are in seconds and rates in hundredths of a percent: 90 days is 7776000, 250
    // stands for 2.5 % and 100 for the 1 % bonus. The threshold is in base units, hence kUnit *
    // 500.
    sendChecked(chain, deployerIndex, m_program, 0,
                callOf(program, "addPlan", {BigInt(90 * kDay), BigInt(250), BigInt(100), BigInt(kUnit * 500)}));
    sendChecked(chain, deployerIndex, m_program, 0,
                callOf(program, "addPlan", {BigInt(180 * kDay), BigInt(300), BigInt(200), BigInt(kUnit * 1000)}));
    // The interest reserve comes out of the deployer's own balance, so that account must hold the
    // tokens before this constructor runs.
    sendChecked(
        chain, deployerIndex, m_brvn, 0,
        Erc20::abi()->function(QStringLiteral("transfer")).encodeCall({m_program, BigInt(kUnit * kProgrammeTokens)}));

    m_staking = deployTestContract(chain, QStringLiteral("NativeStaking"), {BigInt(kUnit * kStakeCoins)}, deployerIndex);
    sendChecked(chain, deployerIndex, QString::fromLatin1(kRewardPool), BigInt(kUnit * kPoolCoins), {});

    QFile icon(QStringLiteral(":/assets/imgs/brevane_logo.png"));
    icon.open(QIODevice::ReadOnly);
    tokenServer.route(QStringLiteral("/images/%1.png").arg(m_brvn), HttpFake::Reply::text(icon.readAll(), "image/png"));

    m_poolApi = std::make_unique<HttpFake>();
    // The handler keeps `this`, so the object must stay at its address; the unique_ptr member and
    // the declared destructor rule out copies and moves.
    m_poolApi->routeUnmatched([this](const HttpFake::Request &request) {
        // Anchored at both ends and digits only: "/apiCustom/stake/7" gives stake 7, while
        // "/apiCustom/stake/7/x" gets the 404.
        static const QRegularExpression path(QStringLiteral("^/apiCustom/stake/(\\d+)$"));
        const QRegularExpressionMatch m = path.match(request.path);
        if (!m.hasMatch())
            return HttpFake::Reply::text("Not found", "text/plain", 404);
        const qint64 id = m.captured(1).toLongLong();
        return HttpFake::Reply::json(m_rewards.value(id, defaultRewards(id)));
    });
}

QJsonObject LocalStaking::defaultRewards(qint64 stakeId)
{
    // The hash is 32 hex digits of the stake id followed by 32 of the week, 64 in all, so no two
    // payments share one. Stake 10 in week 1 ends its first half in "a" and its second in "1".
    const auto payment = [stakeId](int week, const char *status, const char *amount) {
        // A hash of the payment's own: "View" opens its explorer page.
        const QString hash =
            QStringLiteral("0x%1%2").arg(stakeId, 32, 16, QLatin1Char('0')).arg(week, 32, 16, QLatin1Char('0'));
        // Weeks 0, 1 and 2 fall on the 1st, 8th and 15th; a week above 4 would run past the end of
        // the month. An unpaid entry carries the text "undefined" in place of a hash.
        return QJsonObject{
            {QStringLiteral("rewardStatus"), QString::fromLatin1(status)},
            {QStringLiteral("rewardAmt"), QString::fromLatin1(amount)},
            {QStringLiteral("rewardDate"), QStringLiteral("2025-03-%1").arg(week * 7 + 1, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("rewardTrxHash"),
             QString::fromLatin1(status) == QLatin1String("1") ? hash : QStringLiteral("undefined")}};
    };
    return QJsonObject{{QStringLiteral("status"), true},
                       {QStringLiteral("data"),
                        QJsonArray{payment(0, "1", "0.8512"), payment(1, "1", "0.9137"), payment(2, "0", "0.8804")}}};
}

// Sent from the account that deployed the contract; it throws if the contract rejects the change.
// The method is const because only the chain's state changes.
void LocalStaking::setStakeAmount(const BigInt &units) const
{
    sendChecked(m_chain, m_deployer, m_staking, 0, callOf(QStringLiteral("NativeStaking"), "setStakeAmount", {units}));
}

LocalStaking::~LocalStaking() = default;

QJsonObject LocalStaking::settings() const
{
    return QJsonObject{{QStringLiteral("stakeProgramContract"), m_program},
                       {QStringLiteral("stakingContract"), m_staking},
                       {QStringLiteral("stakeRewardPoolWallet"), QString::fromLatin1(kRewardPool)},
                       {QStringLiteral("stakingPoolApiOrigin"), m_poolApi->origin()},
                       {QStringLiteral("brvnTokenContract"), m_brvn}};
}

} // namespace testing_support

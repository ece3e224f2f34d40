/*
 * Reads the native-coin staking contract and sends its stakes and withdrawals. Most public methods
 * pass a copy of the contract wrapper to a coroutine in the anonymous namespace, which converts
 * the answers to whole coins and local times. A wallet's list takes two steps: its ids first, then
 * a detail read per id in small batches. A stake reads the contract's current amount again and
 * goes out only if that equals what the user confirmed. Failures are passed on to the caller, none
 * replaced by a default.
 */
#include "core/stake/StakingService.h"

#include <algorithm>
#include <limits>

#include "core/eth/EthErrors.h"
#include "core/eth/Units.h"
#include "core/settings/InstallSettings.h"
#include "core/stake/StakeService.h"
#include "core/utils/CUtil.h"

namespace {

Big coinsOf(const BigInt &units)
{
    return Big(eth::formatUnits(units, 18));
}

// A stake's start in seconds, bounded like the programme's times.
QDateTime startOf(const BigInt &seconds)
{
    return QDateTime::fromSecsSinceEpoch(std::clamp<qint64>(CUtil::parseInt(seconds), 0, StakeService::kMaxSeconds))
        .toLocalTime();
}

QCoro::Task<StakingModel> detailOf(Staking staking, qint64 id)
{
    const UserStakes s = co_await staking.userStakes(id);
    StakingModel m;
    // The id is the one asked for; it is not taken from the answer.
    m.id = id;
    m.amount = coinsOf(s.stakeAmt);
    m.startTime = startOf(s.stakeStartTime);
    // Bounded before the cast: a status of 2^32 + 1 is not "1".
    m.status = int(std::clamp<qint64>(CUtil::parseInt(s.stakeStatus), 0, std::numeric_limits<int>::max()));
    co_return m;
}

QCoro::Task<QList<StakingModel>> stakesOf(Staking staking, QString wallet)
{
    const std::vector<BigInt> ids = co_await staking.getUserAllStakes(eth::Address::parse(wallet));
    // A few reads in flight at a time, their answers kept in the ids' order.
    QList<StakingModel> list;
    // Caps the list at 100000 stakes, so the reserve below and the number of reads stay bounded
    // whatever the contract returns.
    const size_t read = std::min<size_t>(ids.size(), StakeService::kMaxCount);
    list.reserve(qsizetype(read));
    // With 20 ids the batches cover 0 to 7, 8 to 15 and 16 to 19; the next one starts when the one
    // before has been awaited in full.
    for (size_t from = 0; from < read; from += StakingService::kReadsInFlight) {
        // A QCoro task starts running when it is created, so filling this vector is what puts the
        // reads in flight; the loop below collects their answers.
        std::vector<QCoro::Task<StakingModel>> batch;
        for (size_t i = from; i < std::min(read, from + StakingService::kReadsInFlight); ++i)
            batch.push_back(detailOf(staking, CUtil::parseInt(ids[i])));
        std::exception_ptr failure;
        // Every task of the batch is awaited even after one has failed, so no read is still
        // running when the exception leaves. The first failure is the one rethrown; the stakes
        // read so far are dropped and no further batch starts.
        for (QCoro::Task<StakingModel> &task : batch) {
            try {
                list.append(co_await std::move(task));
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
    }
    co_return list;
}

QCoro::Task<qint64> countOf(Staking staking)
{
    co_return CUtil::parseInt(co_await staking.totalStakeCount());
}

// What one new stake costs; the total over the stakes comes from stakedOf().
QCoro::Task<Big> stakeAmountOf(Staking staking)
{
    co_return coinsOf(co_await staking.getCurrentStakeAmount());
}

QCoro::Task<Big> stakedOf(Staking staking)
{
    co_return coinsOf(co_await staking.totalStakeAmount());
}

QCoro::Task<Big> stakeFeeOf(Staking staking, QString sender)
{
    eth::TxRequest base;
    // The estimate carries the value a real stake would pay, as in stakeWith(), because the node
    // runs the call with it.
    base.value = co_await staking.getCurrentStakeAmount();
    const eth::GasEstimate estimate = co_await staking.contract().estimateFee(
        QString::fromLatin1("stake"), ethabi::Value::List(), eth::Address::parse(sender), base);
    co_return coinsOf(estimate.fee());
}

QCoro::Task<QString> stakeWith(Staking staking, QString key, Big confirmed)
{
    const BigInt current = co_await staking.getCurrentStakeAmount();
    // Compared in the smallest units, so there is no rounding: a confirmed 1.5 becomes
    // "1.500000000000000000" and then 1500000000000000000. The amount is read just before sending,
    // which catches a change made while the user was confirming.
    if (current != eth::parseEther(confirmed.toStringAsFixed(18)))
        throw eth::FormatError(QString::fromLatin1("The stake amount is now %1, not the %2 you confirmed; nothing was sent.")
                                   .arg(coinsOf(current).toString(), confirmed.toString())
                                   .toStdString());
    eth::TxRequest base;
    base.value = current;
    co_return co_await staking.stake(eth::PrivateKey::fromHex(key), base);
}

QCoro::Task<Big> withdrawFeeOf(Staking staking, ethabi::Value::List args, QString sender)
{
    // No value is attached, unlike in stakeFeeOf().
    const eth::GasEstimate estimate = co_await staking.contract().estimateFee(QString::fromLatin1("withdraw"),
                                                                              std::move(args), eth::Address::parse(sender));
    co_return coinsOf(estimate.fee());
}

} // namespace

// m_staking is built last, from the members and not from the moved-from parameters, so the
// declaration order matters.
StakingService::StakingService(eth::JsonRpcClient client, BigInt chainId, QString address)
    : m_client(std::move(client)), m_chainId(std::move(chainId)),
      m_address(eth::Address::parse(address.isEmpty() ? InstallSettings::instance().value(kAddressSetting) : address)),
      m_staking(m_address, m_client, m_chainId)
{
}

StakingService StakingService::until(eth::Deadline deadline) const
{
    // The resolved address is handed over, so the setting is not read again.
    return StakingService(m_client.until(deadline), m_chainId, m_address.toHex());
}

QCoro::Task<QList<StakingModel>> StakingService::getOwnStakes(QString wallet) const
{
    return stakesOf(m_staking, std::move(wallet));
}

QCoro::Task<StakingModel> StakingService::getStakeDetail(qint64 id) const
{
    return detailOf(m_staking, id);
}

QCoro::Task<qint64> StakingService::getStakeCount() const
{
    return countOf(m_staking);
}

QCoro::Task<Big> StakingService::getStakingAmount() const
{
    return stakeAmountOf(m_staking);
}

QCoro::Task<Big> StakingService::getStakedAmount() const
{
    return stakedOf(m_staking);
}

QCoro::Task<Big> StakingService::stakeFee(QString sender) const
{
    return stakeFeeOf(m_staking, std::move(sender));
}

QCoro::Task<QString> StakingService::stake(QString key, Big confirmed) const
{
    return stakeWith(m_staking, std::move(key), std::move(confirmed));
}

// `id` is the contract's stake id as in StakingModel::id, not a position in the wallet's list.
// withdraw() takes the same one.
QCoro::Task<Big> StakingService::withdrawFee(qint64 id, QString sender) const
{
    return withdrawFeeOf(m_staking, {id}, std::move(sender));
}

QCoro::Task<QString> StakingService::withdraw(qint64 id, QString key) const
{
    return m_staking.withdraw(id, eth::PrivateKey::fromHex(key));
}

#include "app/modules/convert/stake/StakeController.h"

#include <QUrl>

#include "app/flows/HeldForm.h"
#include "app/modules/convert/ConvertController.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/Registry.h"
#include "core/eth/TxSender.h"
#include "core/settings/InstallSettings.h"
#include "core/wallet/WalletUtil.h"
#include "store/api/ApiService.h"

namespace {

const QString kNativeChainId = QStringLiteral("9898");
const QString kStakeTicker = QStringLiteral("BRVN");

std::chrono::milliseconds &refreshInterval()
{
    static std::chrono::milliseconds interval = std::chrono::seconds(60);
    return interval;
}

} // namespace

std::chrono::milliseconds &StakeController::checkDelay()
{
    static std::chrono::milliseconds delay = std::chrono::seconds(1);
    return delay;
}

StakeController::StakeController() : m_hold(new flows::HeldForm(kWriteKind, this))
{
    connect(m_hold, &flows::HeldForm::changed, this, [this] { update(); });
    m_refreshTimer.setParent(this);
    m_checkTimer.setParent(this);
    m_checkTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        async::startDetached(getDetails(), QStringLiteral("Stake Details"));
        async::startDetached(getStakes(true), QStringLiteral("Stake List"));
    });
    connect(&m_checkTimer, &QTimer::timeout, this,
            [this] { async::startDetached(runStakeCheck(m_formGeneration), QStringLiteral("Stake Check")); });
}

void StakeController::setRefreshInterval(std::chrono::milliseconds interval)
{
    refreshInterval() = interval.count() > 0 ? interval : std::chrono::milliseconds(std::chrono::seconds(60));
}

void StakeController::setCheckDelay(std::chrono::milliseconds delay)
{
    checkDelay() = delay.count() > 0 ? delay : std::chrono::milliseconds(std::chrono::seconds(1));
}

ConvertController *StakeController::convertController() const
{
    if (!m_convertController)
        m_convertController = ControllerRegistry::instance().find<ConvertController>();
    return m_convertController;
}

std::optional<Wallet> StakeController::currentWallet() const
{
    ConvertController *convert = convertController();
    return convert ? convert->wallet() : std::nullopt;
}

void StakeController::refreshHold()
{
    std::optional<Wallet> wallet;
    if (m_convertController || ControllerRegistry::instance().isRegistered<ConvertController>())
        wallet = currentWallet();
    m_hold->setScope(wallet ? wallet->walletAddress : QString(),
                     m_network ? QStringList{m_network->chainId} : QStringList());
}

bool StakeController::canWrite() const
{
    return !m_writing && !m_hold->isHeld();
}

QString StakeController::heldNotice() const
{
    return m_hold->notice();
}

void StakeController::onReady()
{
    CustomController::onReady();
    async::startDetached(setInitData(), QStringLiteral("Stake Start"));
}

void StakeController::onClose()
{
    m_tokenBalanceSubscription.reset();
    m_coinBalanceSubscription.reset();
    m_refreshTimer.stop();
    m_checkTimer.stop();
    CustomController::onClose();
}

void StakeController::setOpenStakeIndex(int index)
{
    if (m_openStakeIndex == index)
        return;
    m_openStakeIndex = index;
    emit stakesChanged();
}

void StakeController::stakesTouched()
{
    ++m_stakesRevision;
    emit stakesChanged();
}

// ---- set-up ----

QCoro::Task<void> StakeController::setInitData()
{
    auto alive = guard();
    if (!dbController())
        co_return;
    std::optional<Chain> network;
    std::optional<Token> token;
    try {
        network = co_await dbController()->getNetworkByChainID();
        if (alive)
            token = co_await dbController()->getTokenByTicker(kStakeTicker, network->chainId);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("STAKE_PROGRAM :: Set-up Error == ") + errorText(e));
    }
    if (!alive || !network)
        co_return;
    m_network = network;
    m_stakeToken = token;
    refreshHold();
    emit stakesChanged(); // the tickers
    getBalance();
    // Without the BRVN row there is nothing to stake: no services, figures or stakes.
    if (!m_stakeToken) {
        update();
        co_return;
    }
    try {
        // Reads and writes are made for the chain row's own id; a node that
        // serves another chain is refused when a write is signed.
        const eth::JsonRpcClient client{QUrl(m_network->primaryRPCUrl)};
        const BigInt chainId = eth::chainIdFromText(m_network->chainId);
        m_tokenService = std::make_shared<Erc20Service>(client, m_stakeToken->tokenContract, chainId);
        m_stakeService = std::make_shared<StakeService>(client, chainId);
        m_stakingService = std::make_shared<StakingService>(client, chainId);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("STAKE_PROGRAM :: Service Error == ") + errorText(e));
    }
    co_await loadPlans();
    if (!alive)
        co_return;
    async::startDetached(getDetails(), QStringLiteral("Stake Details"));
    async::startDetached(getStakes(false), QStringLiteral("Stake List"));
    update();
    onRefreshK();
}

QCoro::Task<void> StakeController::loadPlans()
{
    auto alive = guard();
    std::shared_ptr<StakeService> service = m_stakeService;
    if (!service) {
        Log::write(QStringLiteral("STAKE_PROGRAM :: Get No. Plan Error == no stake service"));
        co_return;
    }
    try {
        const int count = co_await service->getNoOfPlan();
        for (int i = 0; i < count && alive; ++i) {
            const PlanModel plan = co_await service->getPlanDetail(i);
            if (!alive)
                co_return;
            m_plans.append(plan);
        }
    } catch (const std::exception &e) {
        // The plans read so far stay.
        Log::write(QStringLiteral("STAKE_PROGRAM :: Get No. Plan Error == ") + errorText(e));
    }
}

void StakeController::onRefreshK()
{
    m_refreshTimer.stop();
    m_refreshTimer.start(refreshInterval());
}

void StakeController::getBalance()
{
    m_coinBalanceSubscription.reset();
    m_tokenBalanceSubscription.reset();
    const std::optional<Wallet> wallet = currentWallet();
    if (!dbController() || !wallet || !m_network)
        return;
    const QString walletId = QString::number(wallet->id);
    const auto balanceOf = [](const WatchEvent<std::optional<Balance>> &event) -> std::optional<QString> {
        if (!event.value)
            return std::nullopt;
        return *event.value ? (*event.value)->walletBalance : QStringLiteral("0");
    };
    m_coinBalanceSubscription = dbController()->getSingleBal(
        walletId, QString::number(m_network->id), false, [this, balanceOf](const WatchEvent<std::optional<Balance>> &event) {
            if (const std::optional<QString> b = balanceOf(event)) {
                m_coinBalance = b;
                update();
            }
        });
    if (!m_stakeToken)
        return;
    m_tokenBalanceSubscription = dbController()->getFilterSingleBal(
        walletId, QString::number(m_stakeToken->id), m_network->chainId, true,
        [this, balanceOf](const WatchEvent<std::optional<Balance>> &event) {
            if (const std::optional<QString> b = balanceOf(event)) {
                m_tokenBalance = b;
                update();
            }
        });
}

// ---- product figures ----

QCoro::Task<void> StakeController::getDetails()
{
    auto alive = guard();
    std::shared_ptr<StakingService> staking = m_stakingService;
    std::shared_ptr<StakeService> programme = m_stakeService;
    std::shared_ptr<Erc20Service> token = m_tokenService;
    if (!staking || !programme || !token || !m_network)
        co_return;
    // A later pass takes over: this one stops at its next read, so that
    // older figures never replace newer ones.
    const quint64 load = ++m_detailsLoad;
    // Read before the first wait: the controller can be gone when a read ends.
    const QString rpcUrl = m_network->primaryRPCUrl;
    const QString poolWallet = InstallSettings::instance().value(kRewardPoolSetting);
    // Each read that fails counts as 0.
    Big staked = Big::zero();
    Big stakeAmount = Big::zero();
    qint64 count = 0;
    Big pool = Big::zero();
    Big supply = Big::zero();
    Big locked = Big::zero();
    try {
        staked = co_await staking->getStakedAmount();
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("BRV_STAKE_PROGRAM :: Staked Amount Error == ") + errorText(e));
    }
    try {
        stakeAmount = co_await staking->getStakingAmount();
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("BRV_STAKE_PROGRAM :: Stake Amount Error == ") + errorText(e));
    }
    try {
        count = co_await staking->getStakeCount();
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("BRV_STAKE_PROGRAM :: Stake Count Error == ") + errorText(e));
    }
    if (!alive || load != m_detailsLoad)
        co_return;
    try {
        // A pool address that is no address fails here: it counts as 0 too.
        const std::optional<QString> poolBalance = co_await WalletUtil::getCoinBalance(poolWallet, rpcUrl);
        pool = stake_rules::amountOf(poolBalance.value_or(QStringLiteral("0")));
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("BRV_STAKE_PROGRAM :: Reward Pool Balance Error == ") + errorText(e));
    }
    if (!alive || load != m_detailsLoad)
        co_return;
    try {
        supply = co_await token->getTotalSupply();
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("STAKE_PROGRAM :: Total Supply Error == ") + errorText(e));
    }
    try {
        locked = co_await programme->getLockedAmount();
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("STAKE_PROGRAM :: Locked Amount Error == ") + errorText(e));
    }
    if (!alive || load != m_detailsLoad)
        co_return;
    m_nativeLockedAmount = staked.toStringAsFixed(18);
    m_nativeLockedPercent = stake_rules::lockedPercent(staked, Big(stake_rules::kNativeSupply));
    m_nativeStakeAmount = stakeAmount;
    m_nativeAmountText = stakeAmount.toStringAsFixed(2);
    m_nextWeekReward = stake_rules::nextWeekReward(pool, count);
    // A supply of 0 cannot give a share: the token figures keep what they had.
    if (const std::optional<QString> percent = stake_rules::lockedPercent(locked, supply)) {
        m_tokenLockedAmount = locked.toStringAsFixed(18);
        m_tokenLockedPercent = percent;
    }
    update();
}

// ---- own stakes ----

bool StakeController::isCurrentLoad(quint64 walletGeneration, quint64 load) const
{
    return walletGeneration == m_walletGeneration && load == m_stakesLoad;
}

QCoro::Task<void> StakeController::getStakes(bool isRefresh)
{
    auto alive = guard();
    const quint64 generation = m_walletGeneration;
    // A newer load takes over: this one stops at its next read.
    const quint64 load = ++m_stakesLoad;
    if (!isRefresh && !m_isStakesLoading) {
        m_isStakesLoading = true;
        emit stakesChanged();
    }
    co_await loadNativeStakes(generation, load);
    if (!alive || !isCurrentLoad(generation, load))
        co_return;
    co_await loadProgramStakes(generation, load);
    if (!alive || !isCurrentLoad(generation, load))
        co_return;
    co_await getStakeRewardList(generation, load);
    if (!alive || !isCurrentLoad(generation, load))
        co_return;
    m_isStakesLoading = false;
    stakesTouched();
}

QCoro::Task<void> StakeController::loadNativeStakes(quint64 walletGeneration, quint64 load)
{
    auto alive = guard();
    std::shared_ptr<StakingService> service = m_stakingService;
    const std::optional<Wallet> wallet = currentWallet();
    try {
        if (!service || !wallet)
            throw std::runtime_error("no staking service or wallet");
        const QList<StakingModel> list = co_await service->getOwnStakes(wallet->walletAddress);
        if (!alive || !isCurrentLoad(walletGeneration, load))
            co_return; // asked for a wallet no longer selected, or overtaken
        stake_rules::mergeNative(m_nativeStakes, list);
        stakesTouched();
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("BRV_STAKE_PROGRAM :: Get Own Stake Detail Error == ") + errorText(e));
    }
}

QCoro::Task<void> StakeController::loadProgramStakes(quint64 walletGeneration, quint64 load)
{
    auto alive = guard();
    std::shared_ptr<StakeService> service = m_stakeService;
    const std::optional<Wallet> wallet = currentWallet();
    int count = 0;
    try {
        if (!service || !wallet)
            throw std::runtime_error("no stake service or wallet");
        count = co_await service->getOwnStakeLength(wallet->walletAddress);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("STAKE_PROGRAM :: Get Own Stake Detail Error == ") + errorText(e));
        co_return;
    }
    // A few reads in flight at a time; the whole list is merged once, in index order.
    QList<StakeDetailModel> read;
    read.reserve(count);
    for (int from = 0; from < count; from += kReadsInFlight) {
        if (!alive || !isCurrentLoad(walletGeneration, load))
            co_return;
        std::vector<QCoro::Task<StakeDetailModel>> batch;
        for (int i = from; i < std::min(count, from + kReadsInFlight); ++i)
            batch.push_back(service->getOwnStake(wallet->walletAddress, i));
        for (QCoro::Task<StakeDetailModel> &task : batch) {
            try {
                read.append(co_await std::move(task));
            } catch (const std::exception &e) {
                // Only this stake is skipped.
                Log::write(QStringLiteral("STAKE_PROGRAM :: Get Own Stake Detail Error == ") + errorText(e));
            }
        }
    }
    if (!alive || !isCurrentLoad(walletGeneration, load))
        co_return;
    stake_rules::mergeProgram(m_programStakes, read);
    stakesTouched();
}

QCoro::Task<void> StakeController::getStakeRewardList(quint64 walletGeneration, quint64 load)
{
    auto alive = guard();
    ApiService *api = Registry::find<ApiService>();
    // The ids of this moment: the list may change while the answers come.
    QList<qint64> ids;
    ids.reserve(m_nativeStakes.size());
    for (const StakingModel &s : std::as_const(m_nativeStakes))
        ids.append(s.id);
    const QString base = InstallSettings::instance().value(kPoolApiSetting);
    // A few requests in flight at a time.
    for (qsizetype from = 0; from < ids.size(); from += kReadsInFlight) {
        const qsizetype end = std::min<qsizetype>(ids.size(), from + kReadsInFlight);
        std::vector<QCoro::Task<std::optional<QJsonValue>>> batch;
        if (api)
            for (qsizetype i = from; i < end; ++i)
                batch.push_back(api->getRequest(base + QStringLiteral("/apiCustom/stake/") + QString::number(ids[i])));
        QList<std::optional<QJsonValue>> bodies;
        for (QCoro::Task<std::optional<QJsonValue>> &task : batch)
            bodies.append(co_await std::move(task));
        // Trimmed on the work pool, where the decoded answers are freed too.
        auto trim = [bodies = std::move(bodies)]() mutable {
            QList<QJsonArray> kept;
            for (const std::optional<QJsonValue> &body : std::as_const(bodies))
                kept.append(stake_rules::rewardEntries(body));
            bodies.clear();
            return kept;
        };
        const QList<QJsonArray> entries = co_await async::offThread(std::move(trim));
        if (!alive || !isCurrentLoad(walletGeneration, load))
            co_return; // overtaken: the newer load asks and writes
        for (qsizetype i = from; i < end; ++i)
            m_stakeRewards.insert(ids[i], entries.value(i - from));
    }
    stakesTouched();
}

// ---- selection and wallet ----

void StakeController::onChangeStake(int index)
{
    m_isNativeSelected = index == 0;
    update();
    emit stakesChanged();
}

void StakeController::onChangeWallet()
{
    emit walletChanged();
    ++m_walletGeneration;
    m_programStakes.clear();
    m_nativeStakes.clear();
    stakesTouched();
    m_coinBalance.reset();
    m_tokenBalance.reset();
    m_amountText.clear();
    onAmountChange(QString());
    refreshHold();
    if (m_stakeToken)
        getBalance();
    async::startDetached(getStakes(false), QStringLiteral("Stake List"));
}

void StakeController::reloadAfterWrite()
{
    async::startDetached(getStakes(true), QStringLiteral("Stake List"));
    async::startDetached(getDetails(), QStringLiteral("Stake Details"));
}

/*
 * Loads and keeps the data behind two staking products, the chain's own coin and a token:
 * balances, product figures, the wallet's stakes and their rewards. Set-up reads the chain and
 * token rows, builds the services from them and starts two independent loads, which the refresh
 * timer then repeats. Each load takes a number when it starts and compares it after its waits, so
 * a pass that has been overtaken writes nothing. A wallet change raises a separate generation that
 * retires stake loads in the same way. A read that fails leaves the values already held in place,
 * and the note and failure getters decide what is said about it.
 */
#include "app/modules/convert/stake/StakeController.h"

#include <QUrl>

#include "app/flows/HeldForm.h"
#include "app/modules/convert/ConvertController.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/OutsideText.h"
#include "core/common/Registry.h"
#include "core/eth/Address.h"
#include "core/eth/TxSender.h"
#include "core/eth/Units.h"
#include "core/settings/InstallSettings.h"
#include "core/wallet/WalletUtil.h"
#include "store/api/ApiService.h"

namespace {

const QString kNativeChainId = QStringLiteral("9898");
const QString kStakeTicker = QStringLiteral("BRVN");

// Returned by reference so the setter below can change it. The value is shared by every controller
// in the process, not kept per instance.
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

// The timers are members and also get a parent, so they follow the controller if it moves to
// another thread. Members are destroyed before QObject deletes its children, so neither timer is
// deleted twice.
StakeController::StakeController() : m_hold(new flows::HeldForm(kWriteKind, this))
{
    connect(m_hold, &flows::HeldForm::changed, this, [this] { update(); });
    m_refreshTimer.setParent(this);
    m_checkTimer.setParent(this);
    m_checkTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        // The two loads run side by side and neither waits for the other. Passing true to
        // getStakes keeps a periodic refresh from raising the loading flag.
        async::startDetached(getDetails(), QStringLiteral("Stake Details"));
        async::startDetached(getStakes(true), QStringLiteral("Stake List"));
    });
    // The form generation is read when the timer fires, not when it is started, so the check runs
    // for the form as it is at that moment.
    connect(&m_checkTimer, &QTimer::timeout, this,
            [this] { async::startDetached(runStakeCheck(m_formGeneration), QStringLiteral("Stake Check")); });
}

// Zero or a negative interval falls back to 60 seconds. A timer already running keeps its old
// interval until onRefreshK starts it again.
void StakeController::setRefreshInterval(std::chrono::milliseconds interval)
{
    refreshInterval() = interval.count() > 0 ? interval : std::chrono::milliseconds(std::chrono::seconds(60));
}

void StakeController::setCheckDelay(std::chrono::milliseconds delay)
{
    checkDelay() = delay.count() > 0 ? delay : std::chrono::milliseconds(std::chrono::seconds(1));
}

// The lookup is repeated on each call while nothing has been found, so the other controller may be
// registered later than this one.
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

// The hold is scoped by wallet address and chain id, so this has to run again whenever either
// changes: set-up calls it once the network is known, and onChangeWallet calls it after a switch.
// A missing wallet or network gives an empty scope. The registry is asked first, so no wallet is
// looked up before there is a controller to ask.
void StakeController::refreshHold()
{
    std::optional<Wallet> wallet;
    if (m_convertController || ControllerRegistry::instance().isRegistered<ConvertController>())
        wallet = currentWallet();
    m_hold->setScope(wallet ? wallet->walletAddress : QString(),
                     m_network ? QStringList{m_network->chainId} : QStringList());
}

// Two separate conditions block a write: one of this controller's own still running, or a hold
// kept by the form.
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

// Subscriptions and timers go before the base class closes, so no balance event or tick starts new
// work on a closing controller.
void StakeController::onClose()
{
    m_tokenBalanceSubscription.reset();
    m_coinBalanceSubscription.reset();
    m_refreshTimer.stop();
    m_checkTimer.stop();
    CustomController::onClose();
}

// An unchanged index emits nothing, which also ends a loop in which a view writes back the value
// it was just told.
void StakeController::setOpenStakeIndex(int index)
{
    if (m_openStakeIndex == index)
        return;
    m_openStakeIndex = index;
    emit stakesChanged();
}

// The revision is raised before the signal, so a handler already reads the new number.
// stakesChanged is also emitted directly for things such as the open index, and the revision then
// stays as it was.
void StakeController::stakesTouched()
{
    ++m_stakesRevision;
    emit stakesChanged();
}

// ---- set-up ----

QCoro::Task<void> StakeController::setInitData()
{
    // Taken before the first wait and tested after it, because the controller may be destroyed
    // while the database answers and no member may be touched then.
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
        // What was read before the throw is kept: if the network came and the token lookup failed,
        // set-up goes on with a network and no token.
        Log::write(QStringLiteral("STAKE_PROGRAM :: Set-up Error == ") + errorText(e));
    }
    if (!alive)
        co_return;
    if (!network) {
        // Loading is ended here too, otherwise stakesNote would go on reporting a read that is not
        // coming.
        m_isStakesLoading = false;
        emit stakesChanged();
        co_return;
    }
    m_network = network;
    m_stakeToken = token;
    // Must follow the assignment of m_network, whose chain id is part of the scope.
    refreshHold();
    emit stakesChanged(); // the tickers
    // Needs both rows assigned above. Without a token it still follows the coin balance.
    getBalance();
    // Without the BRVN row there is nothing to stake: no services, figures or stakes.
    if (!m_stakeToken) {
        m_isStakesLoading = false;
        emit stakesChanged();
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
    async::startDetached(getDetails(), QStringLiteral("Stake Details"));
    async::startDetached(getStakes(false), QStringLiteral("Stake List"));
    update();
    // Started last, so the first refresh comes one full interval after the loads just begun.
    onRefreshK();
}

// Restarting begins a full interval again and picks up a value given to setRefreshInterval in the
// meantime.
void StakeController::onRefreshK()
{
    m_refreshTimer.stop();
    m_refreshTimer.start(refreshInterval());
}

// The old subscriptions are dropped before anything is checked. Even when this returns early, no
// event for the former wallet can write into the balances.
void StakeController::getBalance()
{
    m_coinBalanceSubscription.reset();
    m_tokenBalanceSubscription.reset();
    const std::optional<Wallet> wallet = currentWallet();
    if (!dbController() || !wallet || !m_network)
        return;
    const QString walletId = QString::number(wallet->id);
    // A balance the store does not hold yet was never read: none, never "0".
    const auto balanceOf = [](const WatchEvent<std::optional<Balance>> &event) -> std::optional<QString> {
        // There are two levels to test: the event may carry no value, and the value it carries may
        // be an empty row.
        if (!event.value || !*event.value)
            return std::nullopt;
        return (*event.value)->walletBalance;
    };
    m_coinBalanceSubscription = dbController()->getSingleBal(
        walletId, QString::number(m_network->id), false, [this, balanceOf](const WatchEvent<std::optional<Balance>> &event) {
            // An event without a balance leaves the last one standing. Clearing is therefore left
            // to onChangeWallet.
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

namespace {

// The figures of both product cards, as read.
struct Figures
{
    Big staked = Big::zero();
    Big stakeAmount = Big::zero();
    qint64 count = 0;
    Big pool = Big::zero();
    Big supply = Big::zero();
    Big locked = Big::zero();
};

// Every plan of the programme; throws its failure.
QCoro::Task<QList<PlanModel>> readPlans(StakeService programme)
{
    // Plans are read one after another, so plan i ends up at position i. If one read throws, the
    // partial list is lost with it and the caller gets no plans.
    QList<PlanModel> plans;
    const int count = co_await programme.getNoOfPlan();
    for (int i = 0; i < count; ++i)
        plans.append(co_await programme.getPlanDetail(i));
    co_return plans;
}

// The figures, each read ended by `by`; throws the first failure. A pool
// address that is no address (the installation's setting) is no pool: 0.
QCoro::Task<Figures> readFigures(StakingService staking, StakeService programme, Erc20Service token, QString poolWallet,
                                 QString rpcUrl, eth::Deadline by)
{
    Figures f;
    f.staked = co_await staking.getStakedAmount();
    f.stakeAmount = co_await staking.getStakingAmount();
    f.count = co_await staking.getStakeCount();
    if (eth::Address::isValidText(poolWallet)) {
        const BigInt units = co_await WalletUtil::getCoinBalanceUnits(poolWallet, rpcUrl, by);
        // The balance comes in the smallest unit with 18 decimals: 1500000000000000000 units
        // become 1.5.
        f.pool = Big(eth::formatUnits(units, 18));
    } else {
        // A bad address is only logged and the remaining figures are still read, whereas a balance
        // read that throws discards the whole set.
        Log::write(QStringLiteral("BRV_STAKE_PROGRAM :: Reward Pool Balance Error == not an address: ")
                   + outside_text::bounded(poolWallet));
    }
    f.supply = co_await token.getTotalSupply();
    f.locked = co_await programme.getLockedAmount();
    co_return f;
}

} // namespace

flows::ReadLabel StakeController::plansLabel()
{
    return {QStringLiteral("Reading the stake plans."), QStringLiteral("The stake plans")};
}

flows::ReadLabel StakeController::figuresLabel()
{
    return {QStringLiteral("Reading the staking figures."), QStringLiteral("The staking figures")};
}

flows::ReadLabel StakeController::stakesLabel()
{
    return {QStringLiteral("Reading your stakes."), QStringLiteral("Your stakes")};
}

// Once figures have been read this stays empty, so later refreshes run without a message. The wait
// object can be null, as before the first pass.
QString StakeController::figuresNote() const
{
    return !m_figuresRead && m_figuresWait ? m_figuresWait->note() : QString();
}

QString StakeController::figuresFailure() const
{
    return !m_figuresRead && m_figuresWait ? m_figuresWait->failure() : QString();
}

// Depends on the loading flag rather than on the wait object, so the text is there even before a
// wait has been created.
QString StakeController::stakesNote() const
{
    return m_isStakesLoading ? stakesLabel().note : QString();
}

// Speaks only if no stakes have been read for this wallet and no load is marked as running. A
// refresh that fails after a good read stays silent and the lists remain.
QString StakeController::stakesFailure() const
{
    return !m_stakesRead && !m_isStakesLoading && m_stakesWait ? m_stakesWait->failure() : QString();
}

void StakeController::readFiguresAgain()
{
    async::startDetached(getDetails(), QStringLiteral("Stake Details"));
}

// Passes false so that the loading flag goes up and the note replaces the earlier failure text.
void StakeController::readStakesAgain()
{
    async::startDetached(getStakes(false), QStringLiteral("Stake List"));
}

// Works in two steps under one wait object: the plans, read only while none are held, and then the
// figures, read on every pass. If the plans fail, the pass ends before the figures, and the next
// pass tries the plans again.
QCoro::Task<void> StakeController::getDetails()
{
    auto alive = guard();
    // These copies share ownership, so the services outlive the waits below even if the controller
    // does not.
    std::shared_ptr<StakingService> staking = m_stakingService;
    std::shared_ptr<StakeService> programme = m_stakeService;
    if (!staking || !programme || !m_tokenService || !m_network || !m_stakeToken)
        co_return;
    // A later pass takes over: this one stops at its next read, so that
    // older figures never replace newer ones.
    const quint64 load = ++m_detailsLoad;
    // Read before the first wait: the controller can be gone when a read ends.
    const QString rpcUrl = m_network->primaryRPCUrl;
    const QString poolWallet = InstallSettings::instance().value(kRewardPoolSetting);
    const QString tokenContract = m_stakeToken->tokenContract;
    const BigInt chainId = eth::chainIdFromText(m_network->chainId);
    // Removes the wait of an overtaken pass, leaving one at a time. The QPointer copies of it turn
    // null by themselves, and deleting null on the first pass does nothing.
    delete m_figuresWait.data();
    QPointer<flows::ReadWait> wait = new flows::ReadWait(this, m_stakeContext, flows::ReadWait::Shown::InPlace);
    m_figuresWait = wait;
    connect(wait, &flows::ReadWait::changed, this, [this] { update(); });
    if (m_plans.isEmpty()) {
        flows::ReadLabel plansRead = plansLabel();
        flows::Read<QList<PlanModel>> plansOf = [programme](eth::Deadline by) { return readPlans(programme->until(by)); };
        const std::optional<QList<PlanModel>> plans = co_await flows::readUnder<QList<PlanModel>>(wait, plansRead, plansOf);
        // The life check has to come first, because the second half of the test reads a member.
        if (!alive || load != m_detailsLoad)
            co_return;
        if (!plans)
            co_return; // said in place
        m_plans = *plans;
        update();
    }
    flows::ReadLabel figuresRead = figuresLabel();
    // Captures copies and shared pointers but not the controller, so a read still running never
    // reaches into a destroyed object. The token service is built anew here over a client bound to
    // the deadline.
    flows::Read<Figures> figuresOf = [staking, programme, poolWallet, rpcUrl, tokenContract, chainId](eth::Deadline by) {
        return readFigures(staking->until(by), programme->until(by),
                           Erc20Service(eth::boundedClient(rpcUrl, by), tokenContract, chainId), poolWallet, rpcUrl, by);
    };
    const std::optional<Figures> read = co_await flows::readUnder<Figures>(wait, figuresRead, figuresOf);
    if (!alive || load != m_detailsLoad)
        co_return;
    if (!read)
        co_return; // said in place while none were read; the last ones stay
    const Figures &f = *read;
    // Kept with 18 decimals for full precision, while the amount text below has two for display:
    // 12.3 gives "12.30".
    m_nativeLockedAmount = f.staked.toStringAsFixed(18);
    // The coin's share is measured against a fixed supply constant; the token's share further down
    // uses the supply read from the chain.
    m_nativeLockedPercent = stake_rules::lockedPercent(f.staked, Big(stake_rules::kNativeSupply));
    m_nativeStakeAmount = f.stakeAmount;
    m_nativeAmountText = f.stakeAmount.toStringAsFixed(2);
    m_nextWeekReward = stake_rules::nextWeekReward(f.pool, f.count);
    // A supply of 0 cannot give a share: the token figures keep what they had.
    if (const std::optional<QString> percent = stake_rules::lockedPercent(f.locked, f.supply)) {
        m_tokenLockedAmount = f.locked.toStringAsFixed(18);
        m_tokenLockedPercent = percent;
    }
    // From here on figuresNote and figuresFailure return empty text, so a later failed pass leaves
    // these figures showing without a message.
    m_figuresRead = true;
    update();
}

// ---- own stakes ----

namespace {

struct OwnStakes
{
    QList<StakingModel> native;
    QList<StakeDetailModel> programme;
};

// The wallet's stakes of both products, a few programme stakes asked at a
// time; throws the first failure: a list that could not be read in full is
// not read.
QCoro::Task<OwnStakes> readOwnStakes(StakingService staking, StakeService programme, QString wallet)
{
    OwnStakes own;
    own.native = co_await staking.getOwnStakes(wallet);
    const int count = co_await programme.getOwnStakeLength(wallet);
    own.programme.reserve(count);
    // Steps through the stakes in batches, the last one cut by std::min. With 10 stakes and a
    // batch size of 4, the index ranges would be 0 to 3, 4 to 7 and 8 to 9.
    for (int from = 0; from < count; from += StakeController::kReadsInFlight) {
        std::vector<QCoro::Task<StakeDetailModel>> batch;
        // A QCoro task starts running when it is created, so the whole batch is under way before
        // the first await below.
        for (int i = from; i < std::min(count, from + StakeController::kReadsInFlight); ++i)
            batch.push_back(programme.getOwnStake(wallet, i));
        // Each one awaited, so none is left running when one fails.
        std::optional<std::string> failure;
        for (QCoro::Task<StakeDetailModel> &task : batch) {
            try {
                // Awaited in the order of creation, so the list follows the stake index whichever
                // answer arrives first.
                own.programme.append(co_await std::move(task));
            } catch (const std::exception &e) {
                if (!failure)
                    failure = e.what();
            }
        }
        // Thrown only after the batch has been drained, with the text of its first failure. No
        // further batch is started.
        if (failure)
            throw std::runtime_error(*failure);
    }
    co_return own;
}

} // namespace

// Both numbers are needed. After a switch to no wallet, getStakes returns before it raises
// m_stakesLoad, so only the generation tells an older load that it is out of date.
bool StakeController::isCurrentLoad(quint64 walletGeneration, quint64 load) const
{
    return walletGeneration == m_walletGeneration && load == m_stakesLoad;
}

// Reads the stakes of the selected wallet, shows them, and then fetches their rewards. isRefresh
// only decides whether the loading flag is raised, so a refresh leaves the view as it is while it
// reads.
QCoro::Task<void> StakeController::getStakes(bool isRefresh)
{
    auto alive = guard();
    std::shared_ptr<StakingService> staking = m_stakingService;
    std::shared_ptr<StakeService> programme = m_stakeService;
    const std::optional<Wallet> wallet = currentWallet();
    if (!staking || !programme || !wallet)
        co_return; // the set-up loads them once it has its services
    // Taken together with the wallet before the first wait, so the answer can be matched to the
    // wallet it was asked for.
    const quint64 generation = m_walletGeneration;
    // A newer load takes over: this one stops at its next read.
    const quint64 load = ++m_stakesLoad;
    if (!isRefresh && !m_isStakesLoading) {
        m_isStakesLoading = true;
        emit stakesChanged();
    }
    delete m_stakesWait.data();
    QPointer<flows::ReadWait> wait = new flows::ReadWait(this, m_stakeContext, flows::ReadWait::Shown::InPlace);
    m_stakesWait = wait;
    flows::ReadLabel label = stakesLabel();
    const QString address = wallet->walletAddress;
    flows::Read<OwnStakes> stakesOf = [staking, programme, address](eth::Deadline by) {
        return readOwnStakes(staking->until(by), programme->until(by), address);
    };
    const std::optional<OwnStakes> read = co_await flows::readUnder<OwnStakes>(wait, label, stakesOf);
    if (!alive || !isCurrentLoad(generation, load))
        co_return; // asked for a wallet no longer selected, or overtaken
    if (!read) {
        // Said in place while none were read; the lists shown stay.
        m_isStakesLoading = false;
        stakesTouched();
        co_return;
    }
    stake_rules::mergeNative(m_nativeStakes, read->native);
    stake_rules::mergeProgram(m_programStakes, read->programme);
    m_stakesRead = true;
    // The stakes are announced before their rewards are asked for, so the list does not wait for
    // the reward requests.
    stakesTouched();
    co_await getStakeRewardList(generation, load);
    if (!alive || !isCurrentLoad(generation, load))
        co_return;
    // Cleared by a refresh as well, since a refresh may have overtaken the load that raised the
    // flag.
    m_isStakesLoading = false;
    stakesTouched();
}

// Fetches reward entries for the native stakes only and stores them by stake id. The caller hands
// over its own generation and load number, so both coroutines are retired by the same change.
QCoro::Task<void> StakeController::getStakeRewardList(quint64 walletGeneration, quint64 load)
{
    auto alive = guard();
    // Without an API service no requests are made, and each id is given an empty reward list.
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
        // After this wait the member list may differ from the one the ids came from, which is why
        // the results are stored under the copied ids and not by position in the list.
        const QList<QJsonArray> entries = co_await async::offThread(std::move(trim));
        if (!alive || !isCurrentLoad(walletGeneration, load))
            co_return; // overtaken: the newer load asks and writes
        // The entries count from the start of the batch: with from at 4, id 5 takes entry 1.
        // value() gives an empty array for a missing position, where at() would require it to
        // exist.
        for (qsizetype i = from; i < end; ++i)
            m_stakeRewards.insert(ids[i], entries.value(i - from));
    }
    stakesTouched();
}

// ---- selection and wallet ----

void StakeController::onChangeStake(int index)
{
    // Index 0 is the native product; any other index selects the token programme.
    m_isNativeSelected = index == 0;
    update();
    emit stakesChanged();
}

void StakeController::onChangeWallet()
{
    emit walletChanged();
    // Retires stake loads still running, so an answer for the former wallet cannot fill the lists
    // cleared below.
    ++m_walletGeneration;
    m_programStakes.clear();
    m_nativeStakes.clear();
    // Lets stakesFailure speak again for the new wallet, since what was read for the last one no
    // longer counts.
    m_stakesRead = false;
    stakesTouched();
    m_coinBalance.reset();
    m_tokenBalance.reset();
    m_amountText.clear();
    onAmountChange(QString());
    // Moves the hold to the new wallet, so canWrite answers for the wallet now selected.
    refreshHold();
    if (m_stakeToken)
        getBalance();
    // If set-up has not built the services yet, this returns at once and set-up starts the load
    // itself.
    async::startDetached(getStakes(false), QStringLiteral("Stake List"));
}

// Reads both the stakes and the product figures again, as a write can change either. The stakes
// are read as a refresh, so the current list stays up without a loading note.
void StakeController::reloadAfterWrite()
{
    async::startDetached(getStakes(true), QStringLiteral("Stake List"));
    async::startDetached(getDetails(), QStringLiteral("Stake Details"));
}

/*
 * Drives the bridge form, from choosing the networks to keeping balance, checks and history
 * current. onReady() starts setPreData(), whose steps build on one another: chain rows,
 * configuration, tokens, service, fee; only then does m_isReady let a transfer start. Each
 * start-up and onClose() raise m_generation, and the start-up and balance coroutines compare it
 * after a wait, so an outdated answer is dropped. Changes to the form end in checkAmount() or
 * onAddressChange(), whose flags canStartTransfer() combines.
 */
#include "app/modules/convert/bridge/BridgeController.h"

#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include "app/flows/HeldForm.h"
#include "app/modules/convert/ConvertController.h"
#include "app/modules/convert/bridge/BridgeDialogs.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/Registry.h"
#include "core/decimal/Big.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/TxSender.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/Storage.h"
#include "core/utils/CUtil.h"
#include "core/utils/HeldAmount.h"
#include "core/utils/Web3Utils.h"
#include "store/api/ApiService.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"

namespace {

std::chrono::milliseconds &refreshInterval()
{
    static std::chrono::milliseconds interval{15000};
    return interval;
}

std::optional<QString> storedChainId()
{
    if (!storageIsOpen())
        return std::nullopt;
    const QJsonValue value = storage().read(BridgeController::kSelectedChainKey);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // A value stored as a number is accepted as well: 3 becomes "3". None makes setPreData() take
    // the first chain row.
    return value.isString() ? value.toString() : value.toVariant().toString();
}

// A decimal text as a Big; none for a text that is no number.
std::optional<Big> bigOf(const QString &text)
{
    try {
        return Big(text.trimmed());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The configuration "/bridgeConfig.json" of the token server, read on a
// worker: an answer may hold tens of thousands of entries, and it is freed
// there too. Throws when there is no answer (ApiService's time-out bounds
// it) or none that is a list of entries.
QCoro::Task<QList<BridgeConfigEntry>> fetchConfig()
{
    ApiService *api = Registry::find<ApiService>();
    if (!api)
        throw std::runtime_error("no HTTP client to read it with");
    std::optional<QJsonValue> answer = co_await api->getRequest(InstallSettings::instance().tokenServerOrigin()
                                                                + QStringLiteral("/bridgeConfig.json"));
    if (!answer)
        throw std::runtime_error("the token server gave no answer");
    auto work = [json = std::move(*answer)]() mutable {
        std::optional<QList<BridgeConfigEntry>> entries = bridge_config::parse(json);
        // The lambda is mutable so that it can empty its own JSON here, on the worker, instead of
        // leaving that to whichever thread destroys the lambda.
        json = QJsonValue();
        return entries;
    };
    const std::optional<QList<BridgeConfigEntry>> entries = co_await async::offThread(std::move(work));
    // A list whose entries were all refused is a failure too, so the start-up never goes on with
    // an empty configuration.
    if (!entries || entries->isEmpty())
        throw std::runtime_error("the token server's answer lists none");
    co_return *entries;
}

// The bridge's fee in wei; throws its failure.
QCoro::Task<BigInt> feeOf(BridgeService service)
{
    // The service comes by value, so the suspended coroutine owns it and does not depend on the
    // caller's copy during the wait.
    try {
        co_return co_await service.bridge().fee();
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Error Get Bridge Fee == ") + errorText(e));
        throw;
    }
}

QCoro::Task<std::shared_ptr<BridgeService>> serviceOn(Chain home, QString bridgeAddress)
{
    // Writes sign for the home row's chain id; the sender refuses a node that
    // serves another chain.
    const eth::JsonRpcClient client{QUrl(home.primaryRPCUrl)};
    co_return std::make_shared<BridgeService>(client, eth::chainIdFromText(home.chainId), bridgeAddress);
}

} // namespace

BridgeController::BridgeController() : m_refreshTimer(new QTimer(this)), m_hold(new flows::HeldForm(kWriteKind, this))
{
    // The hold can change without any input in the form, so its signal has to make the pane ask
    // canStartTransfer() and heldNotice() again.
    connect(m_hold, &flows::HeldForm::changed, this, [this] { update(); });
}

bool BridgeController::canStartTransfer() const
{
    // m_isReady stands for a built service and a fee that was read, since setPreData() sets it
    // after both. The two form flags come from checkAmount() and onAddressChange().
    return m_isReady && m_isAmountValid && m_isAddressValid && !m_isTransferring && !m_hold->isHeld();
}

QString BridgeController::heldNotice() const
{
    return m_hold->notice();
}

// The scope is the wallet's address and the chain ids of both networks, so this has to run again
// whenever one of them changes. Without a wallet the address is empty.
void BridgeController::refreshHold()
{
    std::optional<Wallet> w;
    // Asks for the registration first, so that wallet() does not look up a controller that is not
    // there.
    if (m_convertController || ControllerRegistry::instance().isRegistered<ConvertController>())
        w = wallet();
    QStringList chainIds;
    for (const std::optional<Chain> &chain : {m_homeChain, m_destinationChain})
        if (chain)
            chainIds << chain->chainId;
    m_hold->setScope(w ? w->walletAddress : QString(), chainIds);
}

void BridgeController::setRefreshInterval(std::chrono::milliseconds interval)
{
    // Only the stored value changes; a running timer keeps its old interval until autoRefresh()
    // sets it up again.
    refreshInterval() = interval;
}

ConvertController *BridgeController::convertController() const
{
    // A hit is kept, a miss is not, so a controller registered later is still found. The result
    // can be null.
    if (!m_convertController)
        m_convertController = ControllerRegistry::instance().find<ConvertController>();
    return m_convertController;
}

std::optional<Wallet> BridgeController::wallet() const
{
    ConvertController *convert = convertController();
    return convert ? convert->wallet() : std::nullopt;
}

QString BridgeController::nameOf(const std::optional<Chain> &chain)
{
    // With no chain chosen yet this gives the same name that chainName() gives the row "Mainnet".
    return chain ? bridge_config::chainName(*chain) : QStringLiteral("Brevane");
}

bool BridgeController::isOwnAddress() const
{
    const std::optional<Wallet> w = wallet();
    // Letter case in a hex address only carries a checksum, so the same address may be written
    // with other capitals.
    return w && m_addressText.toLower() == w->walletAddress.toLower();
}

// ---- lifecycle ----

void BridgeController::onReady()
{
    CustomController::onReady();
    async::startDetached(setPreData(storedChainId()), QStringLiteral("Bridge Start"));
    if (storageIsOpen())
        m_chainListener = storage().listen(kSelectedChainKey, this, [this](const QJsonValue &value) {
            // A removed key gives none, and the start-up then falls back to the first chain row.
            std::optional<QString> id;
            if (!value.isUndefined() && !value.isNull())
                id = value.isString() ? value.toString() : value.toVariant().toString();
            async::startDetached(setPreData(id), QStringLiteral("Bridge Start"));
        });
}

void BridgeController::onClose()
{
    m_balanceSubscription.reset();
    m_refreshTimer->stop();
    m_chainListener.reset();
    // A start-up or balance read that is still waiting finds its number outdated and stops, even
    // if the controller object lives a little longer.
    ++m_generation;
    ++m_historyRequest;
    // The screen's dialogs go with it.
    for (QPointer<ui::OverlayEntry> *layer : {&m_depositSheet, &m_serverErrorDialog})
        if (*layer)
            (*layer)->close();
    CustomController::onClose();
}

// ---- start-up ----

void BridgeController::setNormalData()
{
    setAmountText(QString());
    setAddressText(QString());
    // The setters above only store text and run no check, so the flags and errors are cleared by
    // hand.
    m_isAmountValid = false;
    m_isAddressValid = false;
    m_hasAddress = false;
    m_amountError.clear();
    m_addressError.clear();
    emit formTextsChanged();
}

QCoro::Task<void> BridgeController::setPreData(std::optional<QString> chainRowId)
{
    auto alive = guard();
    // The newest call wins: an earlier one that is still waiting finds another number when it
    // resumes and leaves.
    const quint64 generation = ++m_generation;
    if (!Registry::find<ApiService>()) {
        Log::write(QStringLiteral("Bridge Init Error = no HTTP client to read the configuration with"));
        co_return;
    }
    // No dialog over the window: what is read from outside waits in place,
    // the pane saying what; an earlier start-up's wait goes with it.
    delete m_startWait.data();
    QPointer<flows::ReadWait> wait = new flows::ReadWait(this, m_bridgeContext, flows::ReadWait::Shown::InPlace);
    m_startWait = wait;
    connect(wait, &flows::ReadWait::changed, this, [this] { update(); });
    m_starting = true;
    // However this run ends, unless a newer one took over.
    const auto ended = qScopeGuard([this, alive, generation] {
        // A newer run has set m_starting for itself; clearing it here would end that run's waiting
        // state too early.
        if (alive && generation == m_generation) {
            m_starting = false;
            update();
        }
    });
    // What an earlier start-up found goes first.
    setNormalData();
    // All of this is cleared before the first co_await, so no transfer can start on the earlier
    // run's service or fee while this one waits.
    m_isReady = false;
    m_homeChain.reset();
    m_destinationChain.reset();
    m_destinationChains.clear();
    m_bridgeService.reset();
    m_bridgeConfig.clear();
    m_homeConfig.reset();
    m_destinationConfig.reset();
    m_tokens.clear();
    selectToken(std::nullopt);
    // Only a placeholder: while m_isReady is false, no transfer can start with it.
    m_bridgeFee = 0;
    m_refreshTimer->stop();
    update();
    // alive is tested first, since reading m_generation after the controller is gone would touch
    // freed memory.
    const auto stale = [&] { return !alive || generation != m_generation; };

    try {
        if (!dbController())
            throw std::runtime_error("no store");
        const QList<Chain> chains = co_await dbController()->getAllChain();
        if (stale())
            co_return;
        m_allChains = chains;
        if (chainRowId) {
            const Chain home = co_await dbController()->getSingleChainByID(*chainRowId);
            if (stale())
                co_return;
            m_homeChain = home;
        } else if (!chains.isEmpty()) {
            m_homeChain = chains.first();
        }
        if (!m_homeChain)
            throw std::runtime_error("no chain row");
        // Leaves out the home network by row id: with rows 1, 2 and 3 and home 2, the destinations
        // are 1 and 3, and 1 is preselected.
        for (const Chain &c : chains)
            if (c.id != m_homeChain->id)
                m_destinationChains.append(c);
        if (m_destinationChains.isEmpty())
            throw std::runtime_error("no destination network");
        m_destinationChain = m_destinationChains.first();
        // Both networks are known now, so the hold gets its scope before the slower reads from
        // outside.
        refreshHold();
        update();

        flows::ReadLabel configRead = configLabel();
        flows::Read<QList<BridgeConfigEntry>> readConfig = [](eth::Deadline) { return fetchConfig(); };
        const std::optional<QList<BridgeConfigEntry>> config = co_await flows::readUnder<QList<BridgeConfigEntry>>(
            wait, configRead, readConfig);
        if (stale())
            co_return;
        if (!config) {
            // The pane says what could not be read; the dialog offers Retry.
            if (wait && !wait->failure().isEmpty())
                reloadDataDialog();
            // Returning from inside the try still runs the scope guard, which ends m_starting and
            // updates the pane.
            co_return;
        }
        m_bridgeConfig = *config;
        // Looked up by the name from chainName(), not the row's own, or the row "Mainnet" would
        // miss its entry "Brevane".
        m_homeConfig = bridge_config::entryNamed(m_bridgeConfig, bridge_config::chainName(*m_homeChain));
        m_destinationConfig = bridge_config::entryNamed(m_bridgeConfig, bridge_config::chainName(*m_destinationChain));
        if (!m_homeConfig)
            throw std::runtime_error("the configuration has no entry for the home network");
        if (!m_destinationConfig)
            throw std::runtime_error("the configuration has no entry for the destination network");

        // A balance event that arrives during this step finds no service yet, and exactBalance()
        // gives up. That is why readExactBalance() is started again once the fee is in.
        co_await getDestinationToken(generation);
        if (stale())
            co_return;
        std::shared_ptr<BridgeService> service = co_await serviceOn(*m_homeChain, m_homeConfig->bridge);
        if (stale())
            co_return;
        // Set only after the stale check, so an outdated run cannot put its service over a newer
        // one's.
        m_bridgeService = service;
        // The fee the deposit pays: a fee not read is never taken as 0.
        flows::ReadLabel feeRead = feeLabel();
        // The reader holds its own copy of the service, so a restart that resets m_bridgeService
        // does not pull it away. until() hands the deadline on to the calls.
        flows::Read<BigInt> readFee = [from = *service](eth::Deadline by) { return feeOf(from.until(by)); };
        const std::optional<BigInt> fee = co_await flows::readUnder<BigInt>(wait, feeRead, readFee);
        // Without a fee m_isReady stays false, so the form can be filled in but not sent.
        if (stale() || !fee)
            co_return;
        m_bridgeFee = *fee;
        // Comes after the service and the fee are stored, because from here on canStartTransfer()
        // may answer yes.
        m_isReady = true;
        async::startDetached(readExactBalance(), QStringLiteral("Bridge Balance"));
        async::startDetached(getBridgeTrx(false), QStringLiteral("Bridge History"));
        autoRefresh();
    } catch (const std::exception &e) {
        // The throws above end here and leave the pane not ready. The leading :: is needed because
        // the member errorText() hides the free function inside this class.
        Log::write(QStringLiteral("Bridge Init Error = ") + ::errorText(e));
    }
    // An awaited call may also throw after the controller is gone, so this is tested before
    // update().
    if (!alive)
        co_return;
    update();
}

flows::ReadLabel BridgeController::configLabel()
{
    return {QStringLiteral("Reading the bridge's networks and tokens."), QStringLiteral("The bridge's networks and tokens")};
}

flows::ReadLabel BridgeController::feeLabel()
{
    return {QStringLiteral("Reading the bridge fee."), QStringLiteral("The bridge fee")};
}

QString BridgeController::startNote() const
{
    return m_startWait ? m_startWait->note() : QString();
}

QString BridgeController::startFailure() const
{
    return m_startWait ? m_startWait->failure() : QString();
}

void BridgeController::readAgain()
{
    // Runs the whole start-up again, not just the read that failed, so the typed amount and
    // address are cleared too.
    async::startDetached(setPreData(storedChainId()), QStringLiteral("Bridge Start"));
}

// Despite the name, this lists the home network's tokens: each symbol in the home entry is looked
// up as a ticker on the home chain, and a symbol without a stored row is left out.
QCoro::Task<void> BridgeController::getDestinationToken(quint64 generation)
{
    auto alive = guard();
    m_tokens.clear();
    const QList<BridgeConfigToken> configTokens = m_homeConfig ? m_homeConfig->tokens : QList<BridgeConfigToken>{};
    const QString chainId = m_homeChain ? m_homeChain->chainId : QString();
    QList<AssetsModel> tokens;
    for (const BridgeConfigToken &t : configTokens) {
        const std::optional<Token> row = co_await dbController()->getTokenByTicker(t.symbol, chainId);
        // Tested after each lookup. The rows gather in a local list and reach m_tokens only when
        // complete, so an outdated run leaves no partial list behind.
        if (!alive || generation != m_generation)
            co_return;
        if (!row)
            continue;
        AssetsModel a;
        a.id = QString::number(row->id);
        a.icon = row->tokenIcon;
        a.name = row->tokenName;
        a.ticker = row->tokenTicker;
        // Has to agree with the 18 passed to exactText() further down: 1500000000000000000 units
        // stand for 1.5.
        a.decimal = 18;
        a.balance = QString(); // not read yet: the stored balance, then the node's
        a.usdValue = row->tokenPriceUSD;
        a.contractAddress = row->tokenContract;
        a.assetType = AssetType::token;
        a.chainId = row->tokenChainId;
        tokens.append(a);
    }
    m_tokens = tokens;
    selectToken(m_tokens.isEmpty() ? std::nullopt : std::optional<AssetsModel>(m_tokens.first()));
    update();
    getBalance();
}

// Keeps the token, its configuration entry and the not-read mark in step. m_homeConfig has to be
// set before the call, or the token is left without its resource id.
void BridgeController::selectToken(std::optional<AssetsModel> token)
{
    m_selectedToken = std::move(token);
    m_balanceNotRead = false;
    m_selectedConfigToken.reset();
    if (m_selectedToken && m_homeConfig)
        m_selectedConfigToken = bridge_config::tokenWithSymbol(*m_homeConfig, m_selectedToken->ticker);
}

void BridgeController::getBalance()
{
    // Dropped before the early return, so that no events for the former token or wallet come in
    // when there is nothing new to watch.
    m_balanceSubscription.reset();
    const std::optional<Wallet> w = wallet();
    if (!m_selectedToken || !m_homeChain || !w || !dbController())
        return;
    const QString tokenId = m_selectedToken->id;
    m_balanceSubscription = dbController()->getFilterSingleBal(
        QString::number(w->id), tokenId, m_homeChain->chainId, true,
        [this, tokenId](const WatchEvent<std::optional<Balance>> &event) {
            // The id captured when subscribing decides whether the event still belongs to the
            // selected token.
            if (event.isError() || !m_selectedToken || m_selectedToken->id != tokenId)
                return;
            // None stored yet is not read yet (never "0"): the node's exact units follow.
            if (*event.value)
                m_selectedToken->balance = (*event.value)->walletBalance;
            checkAmount();
            update();
            // The stored balance is a double's text: the node's exact units follow.
            async::startDetached(readExactBalance(), QStringLiteral("Bridge Balance"));
        });
}

// Reads the selected token's units from the node. Token, wallet and generation are noted before
// the wait and compared in showExactBalance(), and units are returned only if they were also
// shown, so a caller never gets an amount for another form.
QCoro::Task<std::optional<BigInt>> BridgeController::exactBalance()
{
    auto alive = guard();
    const std::optional<Wallet> w = wallet();
    // A shared copy keeps the service alive if a restart resets m_bridgeService during the wait.
    std::shared_ptr<BridgeService> service = m_bridgeService;
    if (!w || !m_selectedToken || !service)
        co_return std::nullopt;
    const QString tokenId = m_selectedToken->id;
    const QString address = w->walletAddress;
    const quint64 generation = m_generation;
    // Within the bound, whatever a node's rate limit asks.
    const BridgeService bounded = service->until(std::chrono::steady_clock::now() + eth::TxSender::waitBound());
    m_balanceNotRead = false;
    const std::variant<BigInt, QString> read = co_await bounded.tokenBalance(address, m_selectedToken->contractAddress);
    if (!alive)
        co_return std::nullopt;
    const BigInt *units = std::get_if<BigInt>(&read);
    if (!units) {
        // A balance neither stored nor read says so.
        if (generation == m_generation && m_selectedToken && m_selectedToken->id == tokenId
            && m_selectedToken->balance.isEmpty()) {
            // Set only while no balance is on show; otherwise a failed read leaves the one already
            // shown in place.
            m_balanceNotRead = true;
            update();
        }
        co_return std::nullopt;
    }
    if (!showExactBalance(tokenId, address, generation, *units))
        co_return std::nullopt;
    co_return *units;
}

bool BridgeController::showExactBalance(const QString &tokenId, const QString &address, quint64 generation,
                                        const BigInt &units)
{
    if (generation != m_generation || !m_selectedToken || m_selectedToken->id != tokenId)
        return false;
    // The wallet can change without a new generation, so its address is compared separately.
    const std::optional<Wallet> now = wallet();
    if (!now || now->walletAddress != address)
        return false;
    // Every token counts 18 decimals here, as the deposit does.
    m_selectedToken->balance = held_amount::exactText(units, 18);
    // The typed amount has not changed but its limit has: 5 is too much for a balance of 3 and
    // becomes valid when 8 is read.
    checkAmount();
    update();
    return true;
}

QCoro::Task<void> BridgeController::readExactBalance()
{
    (void)co_await exactBalance(); // shown when it comes; nothing else to do
}

void BridgeController::reloadDataDialog()
{
    // As the shared dialog: not over another one. Kept, so it closes with the screen.
    m_serverErrorDialog = bridge_dialogs::openChoice(
        m_bridgeContext, true, kServerError, QStringLiteral("Failed to fetch data. Please try again later."),
        QStringLiteral("Cancel"), QStringLiteral("Retry"),
        [this](ui::OverlayEntry *entry) {
            // Closed before the restart, because the start-up may need to open this dialog again
            // and it does not open over another one.
            entry->close(true);
            async::startDetached(setPreData(storedChainId()), QStringLiteral("Bridge Start"));
        },
        true);
}

void BridgeController::autoRefresh()
{
    m_refreshTimer->stop();
    // Removes the connection made by an earlier call. Without this, each start-up would add one
    // more, and after three of them a single tick would start three history reads.
    m_refreshTimer->disconnect();
    m_refreshTimer->setInterval(refreshInterval());
    connect(m_refreshTimer, &QTimer::timeout, this,
            [this] { async::startDetached(getBridgeTrx(true), QStringLiteral("Bridge History")); });
    m_refreshTimer->start();
}

// ---- the form ----

void BridgeController::setAmountText(const QString &text)
{
    // Stores the text and nothing else: formTextsChanged tells the fields, and onAmountChange()
    // runs the check.
    m_amountText = text;
}

void BridgeController::setAddressText(const QString &text)
{
    m_addressText = text;
}

QString BridgeController::errorText() const
{
    // The check that ran last speaks; the other one's error stays meanwhile.
    const QString &last = m_lastCheckWasAddress ? m_addressError : m_amountError;
    // After too large an amount and then a bad address, the address error shows; once the address
    // is corrected, the amount error shows again.
    return last.isEmpty() ? (m_lastCheckWasAddress ? m_amountError : m_addressError) : last;
}

// Also called when a balance arrives, so it leaves m_lastCheckWasAddress alone: a balance event
// must not change which error has precedence.
void BridgeController::checkAmount()
{
    const QString trimmed = m_amountText.trimmed();
    if (m_selectedToken && m_selectedToken->balance.isEmpty()) {
        // No balance read: no amount is valid, and none is said to be too much.
        m_isAmountValid = false;
        m_amountError.clear();
        return;
    }
    // A text that is no number counts as zero, which makes it invalid without an error message.
    const Big amount = bigOf(trimmed).value_or(Big::zero());
    const Big balance = m_selectedToken ? bigOf(m_selectedToken->balance).value_or(Big::zero()) : Big::zero();
    // With a balance of 2, the amount 2 is valid, 2.5 gets the error below, and 0 or an empty
    // field is invalid without a message.
    if (!trimmed.isEmpty() && amount.gt(Big::zero()) && m_selectedToken && amount.lte(balance)) {
        m_isAmountValid = true;
        m_amountError.clear();
    } else if (amount.gt(Big::zero()) && m_selectedToken) {
        m_isAmountValid = false;
        m_amountError = QStringLiteral("You don't have sufficient ") + m_selectedToken->ticker;
    } else {
        m_isAmountValid = false;
        m_amountError.clear();
    }
}

void BridgeController::onAmountChange(const QString &text)
{
    m_amountText = text;
    checkAmount();
    m_lastCheckWasAddress = false;
    update();
}

QCoro::Task<void> BridgeController::onMaxTap()
{
    auto alive = guard();
    if (!m_selectedToken) {
        // Zero is never a valid amount, so this text cannot be sent.
        setAmountText(QStringLiteral("0.00"));
        emit formTextsChanged();
        update();
        onAmountChange(m_amountText);
        co_return;
    }
    // The exact units on the node, never the stored balance (a double's
    // text, which may be above what is held).
    const QString tokenId = m_selectedToken->id;
    const quint64 generation = m_generation;
    const std::optional<Wallet> w = wallet();
    QString address = w ? w->walletAddress : QString();
    // Kept to notice typing during the wait, so that the answer does not overwrite a newer amount.
    QString typed = m_amountText;
    const std::optional<BigInt> units = co_await exactBalance();
    if (!alive || generation != m_generation || !m_selectedToken || m_selectedToken->id != tokenId)
        co_return; // another screen, token or start-up: not this form's answer
    const std::optional<Wallet> now = wallet();
    if (!now || now->walletAddress != address || m_amountText != typed)
        co_return; // another wallet, or the user typed an amount meanwhile
    // The form is still the same one here, so missing units mean that the balance could not be
    // read, and the user is told.
    if (!units) {
        BrevaneToast::showError(m_bridgeContext, kNoBalance);
        co_return;
    }
    // Fills in the whole balance. exactBalance() has just stored the same text in the token, and
    // checkAmount() accepts an amount equal to the balance.
    setAmountText(held_amount::exactText(*units, 18));
    emit formTextsChanged();
    update();
    onAmountChange(m_amountText);
}

void BridgeController::onAddressChange(const QString &text)
{
    // The text is kept as typed; only the check works on the trimmed form.
    m_addressText = text;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        // An empty field is invalid but gets no error, so nothing is reported before something is
        // entered.
        m_isAddressValid = false;
        m_hasAddress = false;
        m_addressError.clear();
    } else {
        m_hasAddress = true;
        m_isAddressValid = addressIsValid(trimmed);
        m_addressError = m_isAddressValid ? QString() : QStringLiteral("Please enter valid address");
    }
    m_lastCheckWasAddress = true;
    update();
}

QCoro::Task<void> BridgeController::onAddressPaste()
{
    auto alive = guard();
    const QString text = co_await ui::CUtil::pasteValue();
    // The controller may be closed and gone while the clipboard is read.
    if (!alive)
        co_return;
    setAddressText(text);
    emit formTextsChanged();
    onAddressChange(text);
}

void BridgeController::onAddressClear()
{
    setAddressText(QString());
    emit formTextsChanged();
    onAddressChange(QString());
}

void BridgeController::onCheckBoxTap()
{
    const std::optional<Wallet> w = wallet();
    // Works as a switch: the wallet's own address is cleared, and any other text is replaced by
    // it. Without a wallet the field is just emptied.
    setAddressText(isOwnAddress() || !w ? QString() : w->walletAddress);
    emit formTextsChanged();
    onAddressChange(m_addressText);
}

void BridgeController::onTokenChange(const AssetsModel &token)
{
    // Selected first, because the checks below read the new token's balance. If that is still
    // empty, no amount is valid until getBalance() brings one.
    selectToken(token);
    setAmountText(QString());
    emit formTextsChanged();
    update();
    onAmountChange(QString());
    // The address is unchanged, but checking it last gives its error precedence over the amount's.
    onAddressChange(m_addressText);
    getBalance();
}

void BridgeController::onDestinationChainChange(const Chain &chain)
{
    m_destinationChain = chain;
    // The lookup may find no entry and leave this empty, so code that reads it has to test it.
    m_destinationConfig = bridge_config::entryNamed(m_bridgeConfig, bridge_config::chainName(chain));
    refreshHold();
    update();
}

void BridgeController::onChangeWallet()
{
    emit walletChanged();
    // The amount was checked against the former wallet's balance, so it is dropped; the recipient
    // does not depend on the wallet and is kept.
    setAmountText(QString());
    emit formTextsChanged();
    onAmountChange(QString());
    onAddressChange(m_addressText);
    // Emptied at once, so the former wallet's transfers are not on show while the new ones are
    // read.
    setHistory({}, {});
    m_historyFailure.clear();
    refreshHold();
    update();
    // Before that, the running start-up starts the history read itself once it is through.
    if (m_isReady)
        async::startDetached(getBridgeTrx(false), QStringLiteral("Bridge History"));
    // The subscription is tied to the wallet's id, so it has to be made anew for the new wallet.
    getBalance();
}

/*
 * Runs the swap form from loading to receipt. Start-up reads the chain rows, builds the swap
 * service for the first one, then loads the assets and subscribes to tokens and balances. An edit
 * clears the other side, waits out a pause, asks for a quote and turns it into a bound; a wrap is
 * one to one and skips all that. A swap copies what is shown, asks for the PIN, approves a token
 * if needed, sends and waits for the receipt. m_generation ties these coroutines together: work
 * started under an older number drops its result.
 */
#include "app/modules/convert/swap/SwapController.h"

#include <QUrl>

#include "app/flows/FollowedWrites.h"
#include "app/flows/HeldForm.h"
#include "app/flows/ReadWait.h"
#include "app/flows/SignedWriteFlow.h"
#include "app/flows/WriteWait.h"
#include "app/modules/convert/ConvertController.h"
#include "app/modules/convert/swap/AssetPickerView.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/TxSender.h"
#include "core/eth/Units.h"
#include "core/settings/InstallSettings.h"
#include "core/swap/SwapService.h"
#include "core/utils/CUtil.h"
#include "core/utils/Web3Utils.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"

using swap_rules::Operation;

namespace {

// A failure here, such as a chain id that can't be read, becomes a null service instead of an
// exception. The tab still loads its assets, and a swap then ends with kNoService.
QCoro::Task<std::shared_ptr<SwapOperations>> chainService(Chain chain)
{
    try {
        // Writes sign for the chain row's own id; the sender refuses a node
        // that serves another chain.
        const eth::JsonRpcClient client{QUrl(chain.primaryRPCUrl)};
        co_return std::make_shared<SwapService>(client, eth::chainIdFromText(chain.chainId));
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Error initialize swap service = ") + errorText(e));
        co_return std::shared_ptr<SwapOperations>();
    }
}

// Empty until setServiceFactory() fills it, and getPreData() then uses chainService. A factory set
// later counts from the next getPreData() on.
SwapController::ServiceFactory &serviceFactory()
{
    static SwapController::ServiceFactory factory;
    return factory;
}

// 1500000000000000000 units give 1.5. A double rounds, so this serves the rate line alone; bounds
// and sent amounts stay in exact units or text.
double wholeCoins(const BigInt &units)
{
    return eth::unitsToWholeCoinsDouble(units, 18);
}

} // namespace

SwapController::SwapController()
    : m_payTimer(new Debounce(this)), m_receiveTimer(new Debounce(this)), m_hold(new flows::HeldForm(kWriteKind, this))
{
    // The hold is no part of m_canSwap, so a change of it has to redraw the form by itself for
    // canSwap() and the notice to be asked again.
    connect(m_hold, &flows::HeldForm::changed, this, [this] { update(); });
}

void SwapController::refreshHeld()
{
    std::optional<Wallet> wallet;
    // currentWallet() dereferences the convert controller unchecked, so it is asked only when one
    // is already cached or registered. Without a wallet or a chain row the hold gets an empty
    // scope.
    if (m_convertController || ControllerRegistry::instance().isRegistered<ConvertController>())
        wallet = currentWallet();
    if (wallet && !m_chainList.isEmpty())
        m_hold->setScope(wallet->walletAddress, {m_chainList.first().chainId});
    else
        m_hold->setScope({}, {});
}

bool SwapController::canSwap() const
{
    // m_canSwap speaks for the amounts on the form, the hold for an earlier write that is still
    // followed. An edit that sets m_canSwap therefore can't open the button while such a write is
    // pending.
    return m_canSwap && !m_hold->isHeld();
}

QString SwapController::heldNotice() const
{
    return m_hold->notice();
}

const std::optional<flows::HeldWrite> &SwapController::held() const
{
    return m_hold->held();
}

void SwapController::setServiceFactory(ServiceFactory factory)
{
    serviceFactory() = std::move(factory);
}

ConvertController *SwapController::convertController() const
{
    // A failed lookup is not remembered: the registry is asked again at the next call until it has
    // the controller.
    if (!m_convertController)
        m_convertController = ControllerRegistry::instance().find<ConvertController>();
    return m_convertController;
}

std::optional<Wallet> SwapController::currentWallet() const
{
    return convertController()->wallet();
}

ui::OverlayEntry *SwapController::assetPicker() const
{
    // An entry that is closed but not yet deleted counts as no picker, so selectAsset() can open a
    // new one at once.
    return m_assetPicker && m_assetPicker->isOpen() ? m_assetPicker.data() : nullptr;
}

void SwapController::onReady()
{
    CustomController::onReady();
    async::startDetached(getPreData(), QStringLiteral("Swap Start"));
}

void SwapController::onClose()
{
    // Both database callbacks capture this controller as a bare pointer, so the subscriptions end
    // before the base class closes.
    m_balanceSubscription.reset();
    m_tokenSubscription.reset();
    if (ui::OverlayEntry *picker = assetPicker())
        picker->close();
    CustomController::onClose();
}

// ---- start-up and balances ----

QCoro::Task<void> SwapController::getPreData()
{
    // guard() tells after a suspension whether the controller still exists. It is tested after
    // each co_await before a member is touched, here and in the other coroutines.
    auto alive = guard();
    if (!dbController())
        co_return;
    QList<Chain> chains;
    try {
        chains = co_await dbController()->getAllChain();
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Error initialize swap service = ") + errorText(e));
    }
    if (!alive)
        co_return;
    // The first row is the swap's chain throughout: the service, the token stream, the node
    // address and the hold's scope all come from it. After a failed read the list is empty and the
    // assets are still loaded.
    m_chainList = chains;
    if (!chains.isEmpty()) {
        ServiceFactory factory = chainService;
        if (serviceFactory())
            factory = serviceFactory();
        std::shared_ptr<SwapOperations> service = co_await factory(chains.first());
        if (!alive)
            co_return;
        m_swapService = std::move(service);
    } else {
        Log::write(QStringLiteral("Error initialize swap service = no chain row"));
    }
    // Needs the chain list set above, since the hold is scoped by wallet and chain id.
    refreshHeld();
    co_await getAllAssets();
}

QCoro::Task<void> SwapController::getAllAssets()
{
    auto alive = guard();
    Log::write(QStringLiteral("Get All Assets Func = "));
    // The three flags lock the form while the list is rebuilt. They are released below even when
    // the read failed, which leaves an empty list that the token stream can still fill.
    m_canSwap = false;
    m_isQuoting = true;
    m_isBusy = true;
    update();
    QList<AssetsModel> records;
    try {
        records = co_await dbController()->getAllAssets();
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Get All Assets Error == ") + errorText(e));
    }
    if (!alive)
        co_return;
    QString wrapped = InstallSettings::instance().wrappedCoinContract();
    m_assets.clear();
    for (const AssetsModel &r : records) {
        Asset a;
        a.id = r.id;
        a.iconUrl = r.icon.value_or(QString());
        a.name = r.name;
        a.ticker = r.ticker;
        a.balance = r.balance;
        a.isToken = r.assetType == AssetType::token;
        a.contract = r.contractAddress;
        // Quotes and swaps name both sides by contract, so the coin takes the wrapped coin's here
        // and its row's own contractAddress is dropped.
        if (!a.isToken)
            a.contract = wrapped;
        m_assets.append(a);
    }
    m_payAsset.reset();
    m_receiveAsset.reset();
    // The first two records become the pair. With a single record the receive side stays unset,
    // and a quote can't be read until the token stream or the user fills it.
    if (m_assets.size() > 0)
        m_payAsset = m_assets.at(0);
    if (m_assets.size() > 1)
        m_receiveAsset = m_assets.at(1);
    checkConditionBRVnWBRV();
    // Subscribed once the list is filled, because onTokenRows() appends only ids it doesn't find.
    // A delivery taken before the clear() above would be lost. The assignment also replaces the
    // subscription of an earlier load.
    if (!m_chainList.isEmpty())
        m_tokenSubscription = dbController()->getTokenStreamByChainID(m_chainList.first().chainId,
                                                                      [this](const WatchEvent<QList<Token>> &event) {
                                                                          if (event.value)
                                                                              onTokenRows(*event.value);
                                                                      });
    m_canSwap = false;
    m_isQuoting = false;
    m_isBusy = false;
    update();
    // Comes last because onBalances() can only write to assets already listed. Until it does,
    // balanceRead stays false even though the record brought a balance, and a shortage is worded
    // as a balance not read.
    updateBalance();
}

// Adds tokens the list doesn't have yet; known ones are neither changed nor removed. A new one
// shows "0" until the next delivery of balances.
void SwapController::onTokenRows(const QList<Token> &rows)
{
    for (qsizetype k = 0; k < rows.size(); ++k) {
        const Token &row = rows.at(k);
        Asset a;
        a.id = QString::number(row.id);
        a.iconUrl = row.tokenIcon.value_or(QString());
        a.name = row.tokenName;
        a.ticker = row.tokenTicker;
        a.contract = row.tokenContract;
        a.isToken = true;
        const bool known = std::any_of(m_assets.cbegin(), m_assets.cend(), [&](const Asset &x) { return x.id == a.id; });
        if (!known)
            m_assets.append(a);
        bool sideSet = false;
        // An empty side is filled by the row's position. With rows A and B and no pair, A is paid
        // and B received; when the pay side is already set, A is only listed and B still fills an
        // empty receive side.
        if (k == 0 && !m_payAsset) {
            m_payAsset = a;
            sideSet = true;
        }
        if (k == 1 && !m_receiveAsset) {
            m_receiveAsset = a;
            sideSet = true;
        }
        if (sideSet)
            checkConditionBRVnWBRV();
    }
    update();
}

void SwapController::updateBalance()
{
    // The old stream is dropped even when there is no database to open a new one from.
    m_balanceSubscription.reset();
    if (!dbController())
        return;
    m_balanceSubscription = dbController()->getBalancesStream(
        [this](const WatchEvent<QList<GetWalletBalanceResult>> &event) {
            if (event.value)
                onBalances(*event.value);
        });
}

void SwapController::onBalances(const QList<GetWalletBalanceResult> &rows)
{
    // The wallet is looked up at every delivery, not when the stream was opened, so rows are
    // matched against the wallet that is current now.
    std::optional<Wallet> wallet = currentWallet();
    if (wallet) {
        QString walletId = QString::number(wallet->id);
        for (const GetWalletBalanceResult &row : rows) {
            if (row.walletId != walletId)
                continue;
            // A row without a type counts as the coin's, type 0.
            const bool coin = row.assetType.value_or(0) == 0;
            for (Asset &a : m_assets) {
                // Coin ids and token ids come from different rows and may be equal, say both "1",
                // so the kind is compared before the id.
                if (a.isToken == coin)
                    continue;
                // The coin: the first one, when it is the row's asset.
                if (a.id == row.assetId) {
                    a.balance = row.walletBalance;
                    a.balanceRead = true;
                }
                // A coin row stops at the first coin in the list, matching or not; a token row
                // goes on until its id is found.
                if (coin || a.id == row.assetId)
                    break;
            }
        }
    }
    // The sides show the list's balances.
    for (std::optional<Asset> *side : {&m_payAsset, &m_receiveAsset}) {
        if (!*side)
            continue;
        // The two sides are copies of list entries, not references, so a new balance has to be
        // carried over to them. Kind and id are both compared, for the same reason as above.
        for (const Asset &a : std::as_const(m_assets))
            if (a.isToken == (*side)->isToken && a.id == (*side)->id) {
                (*side)->balance = a.balance;
                (*side)->balanceRead = a.balanceRead;
            }
    }
    update();
}

QString SwapController::swapRpcUrl() const
{
    return m_chainList.isEmpty() ? QString() : m_chainList.first().primaryRPCUrl;
}

QString SwapController::payBalance() const
{
    // With no pay asset the balance reads as "0", which covers no positive amount.
    return m_payAsset ? m_payAsset->balance : QStringLiteral("0");
}

QString SwapController::tickerOf(const std::optional<Asset> &asset) const
{
    return asset ? asset->ticker : QString();
}

void SwapController::onChangeWallet()
{
    emit walletChanged();
    // Until the new wallet's rows arrive no asset shows the old wallet's balance.
    for (Asset &a : m_assets) {
        a.balance = QStringLiteral("0");
        a.balanceRead = false;
    }
    for (std::optional<Asset> *side : {&m_payAsset, &m_receiveAsset})
        if (*side) {
            (*side)->balance = QStringLiteral("0");
            (*side)->balanceRead = false;
        }
    newGeneration();
    // A new subscription is opened so that the rows are matched again, now with the new wallet.
    updateBalance();
    setNormal();
    // The hold moves to the new wallet's address; a write followed for the old wallet must not
    // block this one's form.
    refreshHeld();
}

// ---- the form ----

void SwapController::setPayText(const QString &text)
{
    // Stores the text without treating it as an edit, so no quote is asked for. The controller
    // fills in its own estimates this way, while typed amounts go through onPayTextChange().
    m_payText = text;
}

void SwapController::setReceiveText(const QString &text)
{
    m_receiveText = text;
}

// Must run after each change of either side, because edits and swaps read m_isWrap and
// m_wrapDirection instead of comparing the pair again. The pair is judged by its tickers; an unset
// side counts as an empty one.
void SwapController::checkConditionBRVnWBRV()
{
    const swap_rules::PairMode mode = swap_rules::pairMode(tickerOf(m_payAsset), tickerOf(m_receiveAsset));
    m_isWrap = mode.isWrap;
    m_wrapDirection = mode.wrapDirection;
    m_buttonText = mode.buttonText;
    update();
}

// Puts the form at rest: no bound, no rate, no edited side, no quote or pause running. isZero
// keeps the typed text: someone typing "0.5" passes through "0", which would otherwise be wiped
// before the point is typed.
void SwapController::setNormal(bool isZero)
{
    m_buttonText = !m_isWrap ? swap_rules::kSwap : m_wrapDirection == 1 ? swap_rules::kUnwrap : swap_rules::kWrap;
    m_canSwap = false;
    if (!isZero) {
        m_payText.clear();
        m_receiveText.clear();
    }
    m_rate = 0;
    clearBound();
    m_editMode = 0;
    m_isQuoting = false;
    m_isBusy = false;
    m_payTimer->cancel();
    m_receiveTimer->cancel();
    delete m_quoteWait.data();
    m_maxOfCoin.reset();
    // Makes a running quote drop its answer, and a swap whose PIN is being asked stop with
    // kTradeChanged.
    newGeneration();
    update();
}

void SwapController::clearBound()
{
    // A bound of 0 units also works as a lock: onSwap() refuses to exchange with it. Wraps don't
    // look at it.
    m_limitUnits = 0;
    m_limitText = swap_rules::kNoBound;
}

// Shared start of both kinds of edit: 1 means the pay side was edited, 2 the receive side. The
// edited side's own text is left alone, so callers store the new one afterwards, and
// quoteEditedSide() can rely on the old one still being there.
void SwapController::startEdit(int editMode)
{
    // An edit answers for itself alone: the quote the other side waits for,
    // or one already asked, no longer applies, and "Swap" waits for the
    // edit's own quote and bound.
    newGeneration();
    m_payTimer->cancel();
    m_receiveTimer->cancel();
    m_canSwap = false;
    m_isQuoting = false;
    delete m_quoteWait.data();
    clearBound();
    m_rate = 0;
    // The other side's estimate was an earlier edit's: never shown beside
    // the new one's wait.
    if (editMode == 1)
        m_receiveText.clear();
    else
        m_payText.clear();
    m_editMode = editMode;
}

void SwapController::onPayTextChange(const QString &text)
{
    startEdit(1);
    m_payText = text;
    update();
    // A single space counts as an empty field and clears both sides. Other text that isn't a
    // positive amount goes to setNormal(true) below and stays on the form.
    if (text.isEmpty() || text == QLatin1String(" ")) {
        setNormal();
        return;
    }
    if (swap_rules::isPositive(text)) {
        // The amount is compared with the balance before any quote, so one that can't be paid asks
        // nothing of the exchange and the receive side stays empty.
        if (!swap_rules::covers(payBalance(), text)) {
            m_buttonText = shortBalanceText();
            m_canSwap = false;
        } else if (m_isWrap) {
            // This text is for display: onSwap() sends the pay text when it wraps or unwraps. Text
            // that can't be turned into units counts as 0.
            setReceiveText(swap_rules::receiveEstimateText(swap_rules::units(text).value_or(BigInt(0))));
            m_rate = 1;
            m_buttonText = m_wrapDirection == 1 ? swap_rules::kUnwrap : swap_rules::kWrap;
            m_canSwap = true;
        } else {
            getPayRate();
        }
    } else {
        setNormal(true);
    }
    update();
}

void SwapController::onReceiveTextChange(const QString &text)
{
    startEdit(2);
    m_receiveText = text;
    update();
    if (text.isEmpty() || text == QLatin1String(" ")) {
        setNormal();
        return;
    }
    // Unlike a pay edit, an exchange can't compare the balance yet: what must be paid is known
    // only from the quote, so receiveQuote() does it. A wrap knows the amount at once and checks
    // it here.
    if (!swap_rules::isPositive(text)) {
        setNormal(true);
    } else if (m_isWrap) {
        m_rate = 1;
        // One to one, exactly: what is wrapped is the amount to receive.
        setPayText(text);
        if (swap_rules::covers(payBalance(), m_payText)) {
            m_buttonText = m_wrapDirection == 1 ? swap_rules::kUnwrap : swap_rules::kWrap;
            m_canSwap = true;
        } else {
            m_buttonText = shortBalanceText();
            m_canSwap = false;
        }
    } else {
        getReceiveRate();
    }
    update();
}

void SwapController::getPayRate()
{
    m_payTimer->cancel();
    // Set when the pause begins, not when the read does, so the form shows the note of a price
    // being read during the pause too.
    m_isQuoting = true;
    update();
    // The quote answers for the edit that started the wait.
    const quint64 generation = m_generation;
    // Typing "1", "12" and "120" with less than the pause between them restarts the timer twice,
    // and just "120" is quoted.
    m_payTimer->start([this, generation] { async::startDetached(payQuote(generation), QStringLiteral("Swap Quote")); });
}

void SwapController::getReceiveRate()
{
    m_receiveTimer->cancel();
    m_isQuoting = true;
    update();
    const quint64 generation = m_generation;
    m_receiveTimer->start(
        [this, generation] { async::startDetached(receiveQuote(generation), QStringLiteral("Swap Quote")); });
}

QCoro::Task<void> SwapController::payQuote(quint64 generation)
{
    auto alive = guard();
    // The form may have been reset or edited since this was scheduled. The newer state owns
    // m_isQuoting, so nothing is touched here.
    if (generation != m_generation)
        co_return;
    QString text = m_payText;
    if (!m_payAsset || !m_receiveAsset) {
        m_isQuoting = false;
        update();
        co_return;
    }
    // Compared again because the balance may have changed during the pause, and because
    // quoteEditedSide() comes straight here without passing onPayTextChange().
    if (!swap_rules::covers(payBalance(), text)) {
        m_buttonText = shortBalanceText();
        m_canSwap = false;
        m_isQuoting = false;
        update();
        co_return;
    }
    // Two layers of optional: an empty outer one means the read failed or was left, an empty inner
    // one means the exchange answered but has no quote for the pair.
    const std::optional<std::optional<BigInt>> read = co_await readQuote(true, text);
    if (!alive || generation != m_generation)
        co_return; // asked for an earlier edit, side or pair
    if (!read) {
        quoteFailed();
        co_return;
    }
    const std::optional<BigInt> &q = *read;
    const BigInt quote = q.value_or(BigInt(0));
    const double paid = CUtil::parseDouble(text);
    // The rate is the amount received per unit paid: 2 paid for a quote of 5 gives 2.5.
    m_rate = paid > 0 ? wholeCoins(quote) / paid : 0;
    setReceiveText(swap_rules::receiveEstimateText(quote));
    // The balance was checked before the read, hence covered is true.
    applyBound(q, true, true);
}

QCoro::Task<void> SwapController::receiveQuote(quint64 generation)
{
    auto alive = guard();
    if (generation != m_generation)
        co_return;
    QString text = m_receiveText;
    if (!m_payAsset || !m_receiveAsset) {
        m_isQuoting = false;
        update();
        co_return;
    }
    // Asks how much must be paid to receive exactly this text, so the quote is a pay amount, the
    // reverse of payQuote().
    const std::optional<std::optional<BigInt>> read = co_await readQuote(false, text);
    if (!alive || generation != m_generation)
        co_return;
    if (!read) {
        quoteFailed();
        co_return;
    }
    const std::optional<BigInt> &q = *read;
    const BigInt quote = q.value_or(BigInt(0));
    // No quote: no rate line (the division would be infinite).
    m_rate = quote > 0 ? CUtil::parseDouble(text) / wholeCoins(quote) : 0;
    setPayText(swap_rules::payEstimateText(quote));
    // The balance must cover the maximum pay: the coin is sent as that much,
    // and the router may take up to that much of a token.
    applyBound(q, false, swap_rules::covers(payBalance(), swap_rules::maximumPayUnits(quote)));
}

QCoro::Task<std::optional<std::optional<BigInt>>> SwapController::readQuote(bool exactIn, QString amount)
{
    auto alive = guard();
    std::shared_ptr<SwapOperations> service = m_swapService;
    // This returns a filled outer optional with nothing inside, so the callers take it as a pair
    // without a quote and go on to applyBound(), not to quoteFailed().
    if (!service || !m_payAsset || !m_receiveAsset)
        co_return std::optional<BigInt>(); // no exchange: no pool to quote
    QString from = m_payAsset->contract;
    QString to = m_receiveAsset->contract;
    // One wait at a time: the previous read's wait and its failure text go before the new one
    // starts.
    delete m_quoteWait.data();
    QPointer<flows::ReadWait> wait = new flows::ReadWait(this, m_swapContext, flows::ReadWait::Shown::InPlace);
    m_quoteWait = wait;
    connect(wait, &flows::ReadWait::changed, this, [this] { update(); });
    flows::ReadLabel label = quoteLabel();
    // The closure holds the service by shared pointer and the amounts by value, so a read under
    // way doesn't depend on the controller or on its current pair.
    flows::Read<std::optional<BigInt>> read = [service, exactIn, amount, from, to](eth::Deadline by) {
        if (exactIn)
            return service->quoteOut(amount, from, to, by);
        return service->quoteIn(amount, from, to, by);
    };
    std::optional<std::optional<BigInt>> quote = co_await flows::readUnder<std::optional<BigInt>>(wait, label, read);
    if (!alive)
        co_return std::nullopt;
    co_return quote;
}

// The typed text, m_editMode and m_quoteWait are kept: the form can show why the read failed, and
// readQuoteAgain() still knows which side to quote.
void SwapController::quoteFailed()
{
    m_isQuoting = false;
    m_canSwap = false;
    m_rate = 0;
    m_buttonText = swap_rules::kSwap;
    clearBound();
    update();
}

flows::ReadLabel SwapController::quoteLabel()
{
    return {QStringLiteral("Reading the price from the exchange."), QStringLiteral("The price")};
}

QString SwapController::quoteNote() const
{
    return m_isQuoting ? quoteLabel().note : QString();
}

QString SwapController::quoteFailure() const
{
    // The failure is shown only while no quote is running; a new read deletes the wait that holds
    // it.
    return !m_isQuoting && m_quoteWait ? m_quoteWait->failure() : QString();
}

void SwapController::readQuoteAgain()
{
    // Edit mode 0 means there is no amount to quote. While a swap is running a new quote would
    // clear the other side's text and the bound under it.
    if (m_editMode == 0 || m_isBusy)
        return;
    quoteEditedSide();
}

void SwapController::quoteEditedSide()
{
    const int editMode = m_editMode;
    startEdit(editMode);
    m_isQuoting = true;
    update();
    // Taken after startEdit(), which moves the generation on; a number read before it would make
    // the quote discard itself at once. The pause is skipped, since nobody is typing.
    const quint64 generation = m_generation;
    if (editMode == 1)
        async::startDetached(payQuote(generation), QStringLiteral("Swap Quote"));
    else
        async::startDetached(receiveQuote(generation), QStringLiteral("Swap Quote"));
}

QString SwapController::shortBalanceText() const
{
    const QString ticker = tickerOf(m_payAsset);
    // An unread balance also stands at "0", so it gets its own words instead of being called
    // insufficient.
    return m_payAsset && !m_payAsset->balanceRead ? swap_rules::balanceNotRead(ticker)
                                                  : swap_rules::insufficientBalance(ticker);
}

// Turns a quote into the bound the swap is sent with: the least to receive after a pay edit, the
// most to pay after a receive edit. It then decides whether the button opens.
void SwapController::applyBound(const std::optional<BigInt> &quote, bool minimum, bool covered)
{
    const BigInt q = quote.value_or(BigInt(0));
    m_limitUnits = minimum ? swap_rules::minimumReceiveUnits(q) : swap_rules::maximumPayUnits(q);
    m_limitText = minimum ? swap_rules::minimumText(m_limitUnits) : swap_rules::maximumText(m_limitUnits);
    m_isQuoting = false;
    // The order matters: a missing quote is counted as 0 for the bound, so without this test first
    // it could be reported as an amount that is too small.
    if (!swap_rules::hasLiquidity(quote)) {
        m_buttonText = swap_rules::kNoLiquidity;
        m_canSwap = false;
    } else if (m_limitUnits <= 0) {
        m_buttonText = swap_rules::kTooSmall;
        m_canSwap = false;
    } else if (!covered) {
        m_buttonText = shortBalanceText();
        m_canSwap = false;
    } else {
        m_buttonText = swap_rules::kSwap;
        m_canSwap = true;
    }
    // A swap confirmed before this quote landed no longer sends what was shown.
    newGeneration();
    update();
}

void SwapController::onMaxTap()
{
    if (m_payAsset && !m_payAsset->isToken) {
        async::startDetached(maxOfCoin(), QStringLiteral("Swap MAX"));
        return;
    }
    // A token doesn't pay the network fee, so its MAX needs no fee read. The amount then runs
    // through onPayTextChange() as if typed, with its balance check and quote.
    QString m = swap_rules::maxPay(payBalance());
    setPayText(m);
    update();
    onPayTextChange(m);
}

QCoro::Task<void> SwapController::maxOfCoin()
{
    auto alive = guard();
    // The coin pays the swap's network fee too: MAX leaves the most it may take.
    const std::optional<Wallet> wallet = currentWallet();
    std::shared_ptr<SwapOperations> service = m_swapService;
    if (!wallet || !service || !m_payAsset || !m_receiveAsset) {
        BrevaneToast::showError(m_swapContext, kNoService);
        co_return;
    }
    // Numbers the taps: if a second tap comes while the first reads its fee, the first finds 1
    // where m_maxAsk is now 2 and ends without filling anything.
    const quint64 ask = ++m_maxAsk;
    // Ids are noted so that the wallet and both assets can be compared after the read; a fee read
    // for another pair or sender would not fit.
    const qint64 walletId = wallet->id;
    const QString payId = m_payAsset->id;
    const QString receiveId = m_receiveAsset->id;
    const BigInt held = swap_rules::units(payBalance()).value_or(BigInt(0));
    // Half of one unit or less is a swap of nothing, which the router refuses
    // to estimate: MAX of nothing fills nothing, without asking.
    std::optional<CoinSwapGas> gas = CoinSwapGas{};
    if (held > 1) {
        // The fee is read for half the balance, 5 for 10 units held, so the probed swap leaves
        // coin for its own fee.
        const BigInt probe = held / 2;
        gas = co_await service->coinSwapFee(wallet->walletAddress, m_payAsset->contract, m_receiveAsset->contract, probe);
        if (!alive || ask != m_maxAsk)
            co_return; // a later MAX answers
        // An edit meanwhile does not stop MAX (it was tapped after it); what
        // its fee was read for must still hold.
        const std::optional<Wallet> now = currentWallet();
        if (!now || now->id != walletId || !m_payAsset || m_payAsset->id != payId || !m_receiveAsset
            || m_receiveAsset->id != receiveId) {
            BrevaneToast::showError(m_swapContext, kMaxAssetsChanged);
            co_return;
        }
        if (m_isBusy) {
            BrevaneToast::showError(m_swapContext, kMaxSwapRunning);
            co_return;
        }
    }
    // Empty only when the service gave no estimate; the default set above lets a balance of 0 or 1
    // unit pass with no fee read.
    if (!gas) {
        BrevaneToast::showError(m_swapContext, kNoFeeEstimate);
        co_return;
    }
    // The balance of this moment: a refresh may have come meanwhile.
    QString m = swap_rules::maxCoinPay(payBalance(), gas->fee());
    setPayText(m);
    update();
    onPayTextChange(m);
    // Stored after onPayTextChange(), which may call setNormal() and clear it. Text and gas are
    // kept together so that onSwap() can tell whether the amount is still the one MAX filled in.
    if (held > 1)
        m_maxOfCoin = MaxOfCoin{m, *gas};
}

void SwapController::onChangeBetween()
{
    if (!m_payAsset || !m_receiveAsset)
        return;
    std::swap(m_payAsset, m_receiveAsset);
    setNormal();
    // setNormal() worded the button for the old pair. Swapping the sides of a wrap makes it an
    // unwrap, so mode and caption are worked out again.
    checkConditionBRVnWBRV();
    update();
}

void SwapController::selectAsset(int side)
{
    // The pair must not change under a running swap, and one picker is open at a time.
    if (m_isBusy || assetPicker())
        return;
    ui::OverlayHost *host = m_swapContext ? ui::OverlayHost::of(m_swapContext) : ui::OverlayHost::primary();
    if (!host)
        return;
    auto *view = new AssetPickerView(this, side);
    // Esc leaves it without a choice (it may offer nothing).
    m_assetPicker = host->push(view, ui::OverlayOptions::dialog(false, true, true));
    // The picker's view points to this controller, so the entry closes when the controller is
    // destroyed. With the entry as context, the connection ends by itself if the picker goes
    // first.
    connect(this, &QObject::destroyed, m_assetPicker, [entry = m_assetPicker] {
        if (entry)
            entry->close();
    });
}

void SwapController::onSelectAsset(int side, const Asset &asset)
{
    if (ui::OverlayEntry *picker = assetPicker())
        picker->close();
    if (side == 1)
        m_receiveAsset = asset;
    else
        m_payAsset = asset;
    update();
    // The pair's mode comes first here, because setNormal() words the button from m_isWrap and
    // m_wrapDirection.
    checkConditionBRVnWBRV();
    setNormal();
}

// ---- the swap ----

QCoro::Task<void> SwapController::onSwap()
{
    auto alive = guard();
    if (!canSwap())
        co_return;
    // What is shown when "Swap" is tapped is what is sent. (Plain, not const,
    // copies: GCC 12 makes a const copy in a coroutine share its source.)
    const quint64 generation = m_generation;
    std::optional<Wallet> wallet = currentWallet();
    std::optional<Asset> pay = m_payAsset;
    std::optional<Asset> receive = m_receiveAsset;
    QString payText = m_payText;
    QString receiveText = m_receiveText;
    BigInt limitUnits = m_limitUnits;
    int editMode = m_editMode;
    bool isWrap = m_isWrap;
    int direction = m_wrapDirection;
    std::shared_ptr<SwapOperations> service = m_swapService;
    QString rpcUrl = swapRpcUrl();
    std::optional<Chain> chain;
    if (!m_chainList.isEmpty())
        chain = m_chainList.first();
    // The amount MAX filled in goes out at the gas price its fee was read at.
    std::optional<CoinSwapGas> gas;
    // Later typing leaves m_maxOfCoin in place, so the stored gas is used only if the pay side was
    // edited last and its text still equals what MAX filled in.
    if (m_maxOfCoin && m_maxOfCoin->payText == payText && editMode == 1)
        gas = m_maxOfCoin->gas;

    bool authorised = co_await flows::confirmWithPin({}, m_swapContext);
    if (!alive || !authorised)
        co_return;
    // A quote, edit or reset while the PIN was asked changed what was shown.
    if (generation != m_generation || !canSwap()) {
        BrevaneToast::showError(m_swapContext, kTradeChanged);
        co_return;
    }

    // m_canSwap blocks a second tap, while m_isBusy keeps the asset picker, a repeated quote and
    // the coin's MAX from changing the form until the swap ends.
    m_canSwap = false;
    m_isBusy = true;
    update();
    // In words from the allowance's read on (its own wait), then the write's.
    QPointer<flows::WriteWait> wait = new flows::WriteWait(kSwapName, this);

    if (!wallet || !chain || !pay || !receive || !service || rpcUrl.isEmpty()) {
        finish(wait, kNoService);
        co_return;
    }
    QString result;
    bool followed = false;
    if (isWrap) {
        // The receive side gives the wrapped coin's contract in both directions: when wrapping it
        // is that token, and when unwrapping it is the coin, whose contract field holds the same
        // address.
        QString contract = receive->contract;
        // The write is a named local, moved in: GCC 12 destroys a temporary
        // lambda of a co_await expression twice.
        flows::Write write = [service, payText, contract, direction, gas](QString key, BigInt) {
            // The gas goes with a wrap alone, since that is where the coin is paid and MAX has
            // left room for exactly this fee.
            return direction == 1 ? service->unwrap(payText, key, contract) : service->wrap(payText, key, contract, gas);
        };
        wait->sending(kSwapName);
        flows::WriteAnswer answer = co_await flows::sendFollowed(swapLabel(), *wallet, *chain, std::move(write),
                                                                 m_swapContext, this);
        // The result is either a transaction hash or words for what went wrong; checkHash() tells
        // them apart. A non-empty unconfirmed is passed on as followed, which changes what the
        // wait says.
        result = answer.result;
        followed = !answer.unconfirmed.isEmpty();
    } else {
        const Operation op = swap_rules::operationFor(pay->isToken, receive->isToken, editMode);
        if (op == Operation::None) {
            finish(wait, kNoOperation);
            co_return;
        }
        if (limitUnits <= 0) {
            finish(wait, swap_rules::kTooSmall); // a bound of 0 protects nothing
            co_return;
        }
        // Exact input pays the pay text with the minimum receive as bound;
        // exact output pays at most the bound for the receive text. Bounds go
        // out in exact units. (No conditional expressions of class type in
        // this coroutine: GCC 12 copies their results wrongly.)
        QString limit = swap_rules::exactText(limitUnits);
        // first is the pay amount and second the receive amount in either mode. Paying 2 with a
        // minimum of 4.9 gives "2" and "4.9"; asking to receive 5 with a maximum of 2.1 gives
        // "2.1" and "5".
        QString first = limit;
        QString second = receiveText;
        if (editMode == 1) {
            first = payText;
            second = limit;
        }
        // Only a token is taken by the router through an allowance; the coin travels with the
        // transaction and needs no approval.
        if (pay->isToken) {
            // The most the router may take: the first amount.
            const std::optional<QString> stop = co_await approveIfShort(*wallet, *chain, *pay, first, wait);
            if (!alive)
                co_return;
            if (stop && stop->isEmpty()) {
                requote(wait, {}); // the allowance was not read (told), or its wait was left
                co_return;
            }
            if (stop) {
                finish(wait, *stop);
                co_return;
            }
        }
        QString from = pay->contract;
        QString to = receive->contract;
        flows::Write write = [service, op, from, to, first, second, gas](QString key, BigInt) {
            switch (op) {
            case Operation::ECoinToToken:
                // The gas kept from MAX is passed in this case alone: it exists just for a coin
                // that is paid with the pay side edited last.
                return service->swapECoinToToken(key, from, first, second, to, gas);
            case Operation::CoinToEToken:
                return service->swapCoinToEToken(key, from, first, second, to);
            case Operation::ETokenToCoin:
                return service->swapETokenToCoin(key, from, first, second, to);
            case Operation::TokenToECoin:
                return service->swapTokenToECoin(key, from, first, second, to);
            case Operation::ETokenToToken:
                return service->swapETokenToToken(key, from, first, second, to);
            case Operation::TokenToEToken:
            case Operation::None:
                break;
            }
            return service->swapTokenToEToken(key, from, first, second, to);
        };
        // The wait may be gone by now, as the approval's receipt was awaited in between.
        if (wait)
            wait->sending(kSwapName);
        flows::WriteAnswer answer = co_await flows::sendFollowed(swapLabel(), *wallet, *chain, std::move(write),
                                                                 m_swapContext, this);
        result = answer.result;
        followed = !answer.unconfirmed.isEmpty();
    }
    if (!alive)
        co_return;
    co_await checkHash(result, rpcUrl, wait, followed);
}

flows::WriteLabel SwapController::swapLabel()
{
    return flows::WriteLabel{kWriteKind, QStringLiteral("Swap")};
}

// Makes sure the router may take the needed amount, approving first if it may not. The answer has
// three forms: nothing means go on with the swap, an empty text means stop and quote again, and
// any other text is the error to show.
QCoro::Task<std::optional<QString>> SwapController::approveIfShort(Wallet wallet, Chain chain, Asset pay, QString need,
                                                                   QPointer<flows::WriteWait> wait)
{
    auto alive = guard();
    std::shared_ptr<SwapOperations> service = m_swapService;
    QString contract = pay.contract;
    // A wait of its own, which the user may leave (the swap stops, nothing
    // is signed); an allowance not read asks for no approval: it is told.
    QPointer<flows::ReadWait> reading = new flows::ReadWait(this, m_swapContext);
    flows::ReadLabel label = flows::allowanceLabel(pay.ticker);
    flows::Read<BigInt> read = [service, owner = wallet.walletAddress, contract](eth::Deadline by) {
        return flows::valueOf(service->checkTokenApproveAmount(owner, contract, by));
    };
    const std::optional<BigInt> allowed = co_await flows::readUnder<BigInt>(reading, label, read);
    if (!alive)
        co_return QString();
    // Removed before an approval starts, so its words don't stand beside those of the swap's own
    // wait.
    delete reading.data();
    if (!allowed)
        co_return QString(); // told, or left
    // An allowance equal to the need is enough. A need that can't be read as units counts as 0.
    if (*allowed >= swap_rules::units(need).value_or(BigInt(0)))
        co_return std::nullopt;
    const QString rpcUrl = chain.primaryRPCUrl;
    flows::Write write = [service, contract](QString key, BigInt) { return service->approveTokenAmount(key, contract); };
    if (wait)
        wait->sending(QStringLiteral("approval"));
    flows::WriteAnswer answer = co_await flows::sendFollowed(flows::WriteLabel{kWriteKind, QStringLiteral("Approval")},
                                                             wallet, chain, std::move(write), m_swapContext, this);
    QString hash = answer.result;
    if (!alive)
        co_return QString();
    // Anything that is not a hash is the reason the approval was not sent, and goes back for
    // onSwap() to show.
    if (!isTransactionHash(hash))
        co_return hash;
    // The swap spends what the approval allows: it waits for its receipt.
    if (wait)
        wait->sent(hash, !answer.unconfirmed.isEmpty());
    const eth::ReceiptEnd end = co_await flows::awaitFollowed(hash, this, rpcUrl);
    if (!alive)
        co_return QString();
    switch (end.outcome) {
    case eth::ReceiptOutcome::Success:
        co_return std::nullopt;
    case eth::ReceiptOutcome::Failed:
        co_return kApprovalUnsuccessful;
    case eth::ReceiptOutcome::StillPending:
    case eth::ReceiptOutcome::Stopped:
        break;
    }
    // An approval that hasn't been confirmed stops the swap too: sent now, it could reach the
    // router before the allowance exists.
    co_return flows::stillPendingText(hash);
}

QString SwapController::followedNoteFor(const QString &hash)
{
    return flows::WriteWait::followedNote(kSwapName, hash);
}

QString SwapController::sentNoteFor(const QString &hash)
{
    return flows::WriteWait::sentNote(kSwapName, hash);
}

// Takes the result of a send to its end. A moved price leads to a new quote, other words to an
// error and a reset, and a hash to the wait for its receipt.
QCoro::Task<void> SwapController::checkHash(QString result, QString rpcUrl, QPointer<flows::WriteWait> wait, bool followed)
{
    auto alive = guard();
    // The service's marker for a moved price is no hash either, so it is tested first; below it
    // would be shown as an error and the typed amount would be cleared.
    if (result == SwapOperations::kPriceMoved) {
        requote(wait, kPriceMoved);
        co_return;
    }
    if (!isTransactionHash(result)) {
        finish(wait, result);
        co_return;
    }
    // Its hash in words, a followed one's notice that it may have been sent,
    // and the node's last word on a re-send, for as long as it waits. The
    // user may leave it: the swap stays followed, and the form holds until
    // the chain ends it.
    if (wait)
        wait->sent(result, followed);
    const eth::ReceiptEnd end = co_await flows::awaitFollowed(result, this, rpcUrl);
    if (!alive)
        co_return;
    // The wait goes before the outcome is told, so the dialog or toast doesn't appear beside it.
    delete wait.data();
    switch (end.outcome) {
    case eth::ReceiptOutcome::Success: {
        TrxCompleteOptions options;
        if (!m_chainList.isEmpty())
            options.blockExplorerUrl = m_chainList.first().blockExplorerUrl;
        onTrxCompleteDialog(kSwapSuccessful, result, options);
        break;
    }
    case eth::ReceiptOutcome::Failed:
        // A cancelled swap is told so, as a cancelled mint is.
        BrevaneToast::showError(m_swapContext, end.replaced
                                                   ? flows::writeEndText(swapLabel(), result, eth::SentEnd::NonceTaken)
                                                   : kSwapUnsuccessful);
        break;
    case eth::ReceiptOutcome::StillPending:
        BrevaneToast::show(m_swapContext, flows::stillPendingText(result));
        break;
    case eth::ReceiptOutcome::Stopped:
        co_return;
    }
    // Success, failure and a still pending swap all clear the form. In the pending case the hold,
    // not m_isBusy, keeps canSwap() false.
    setNormal();
}

// For a swap that stopped before being sent, through a moved price or an allowance that wasn't
// read. The user keeps the typed amount and gets a fresh quote; an empty errorText shows no toast.
void SwapController::requote(QPointer<flows::WriteWait> wait, const QString &errorText)
{
    delete wait.data();
    if (!errorText.isEmpty())
        BrevaneToast::showError(m_swapContext, errorText);
    // Cleared here because quoteEditedSide() doesn't do it, and the picker and a repeated quote
    // would stay blocked.
    m_isBusy = false;
    if (m_editMode == 0) { // reset meanwhile (a wallet change): nothing to quote
        setNormal();
        return;
    }
    // The edited side's text stays; "Swap" waits for the new quote and
    // bound, as after an edit, and the old estimate goes.
    quoteEditedSide();
}

// Ends an attempt with an error and, unlike requote(), clears both amounts; setNormal() also
// releases m_isBusy.
void SwapController::finish(QPointer<flows::WriteWait> wait, const QString &errorText)
{
    delete wait.data();
    BrevaneToast::showError(m_swapContext, errorText);
    setNormal();
}

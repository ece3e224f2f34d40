// The bridge tab's transfer, from "Start Transfer" to the deposit: the relay
// fee (paid on the destination network when its relay is short), the
// handler's approval and the deposit. Every write asks for the PIN, goes
// through the signed-write flow under its wait in words (which the user may
// leave: the write stays followed for the run) and is awaited to its receipt
// before the next step; a failure stops with its text. The reads before each
// confirmation (the balances, the relay fee, the allowance, the deposit's
// fee) wait in words, may be left (the transfer stops) and end within the
// bound (flows::ReadWait); a value not read stops the transfer with a toast
// that names it. What the user saw when the transfer began (networks,
// entries, token, amount, address, bridge fee) is what is sent.
#include "app/modules/convert/bridge/BridgeController.h"

#include <QPointer>
#include <QScopeGuard>

#include "app/flows/FollowedWrites.h"
#include "app/flows/ReadWait.h"
#include "app/flows/SignedWriteFlow.h"
#include "app/flows/WriteWait.h"
#include "app/modules/convert/bridge/BridgeDepositSheet.h"
#include "app/modules/convert/bridge/BridgeDialogs.h"
#include "core/common/Async.h"
#include "core/decimal/Big.h"
#include "core/eth/Units.h"
#include "core/utils/Web3Utils.h"
#include "core/wallet/CoinService.h"
#include "core/wallet/WalletUtil.h"
#include "ui/dialogs/D.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"

// Carries one bridge transfer through a chain of coroutines that share a single plan by
// shared_ptr. checkBridgeFee copies the form into it; runTransfer reads balances and fees, fills
// in relayFee and sendFee, then goes through getFeeDialog when the relay is short, checkApproval,
// and onDepositDetailBS, which leads to onStartTransfer. The relay fee, the approval and the
// deposit are all sent by writeToReceipt, whose empty answer breaks the chain. The order matters:
// the two fees are unknown before the cost read, and the deposit comes after a mined approval.
// After a co_await, alive is tested before members are touched again.
struct BridgeController::TransferPlan
{
    Wallet wallet;
    Chain home;
    Chain destination;
    BridgeConfigEntry homeConfig;
    BridgeConfigEntry destinationConfig;
    BridgeConfigToken configToken;
    AssetsModel token;
    QString amount;
    QString recipient; // without blanks at either end
    BigInt bridgeFee;  // wei, what the deposit pays
    std::shared_ptr<BridgeService> service;
    BigInt relayFee; // wei of the destination network
    BigInt sendFee;  // wei
};

namespace {

// Whole coins with `places` decimals, from wei.
QString fixed(const BigInt &wei, int places)
{
    // For display only: 1234500000000000 wei is 0.0012345 coins and shows as "0.0012" with four
    // places. Amounts that are sent use formatUnits directly and keep all 18 decimals.
    return Big(eth::formatUnits(wei, 18)).toStringAsFixed(places);
}

// The reads before a transfer's confirmations, each ended by `by`; each
// throws its failure.
QCoro::Task<BigInt> coinUnits(QString address, QString rpcUrl, eth::Deadline by)
{
    co_return co_await CoinService(eth::boundedClient(rpcUrl, by)).getBalance(eth::Address::parse(address));
}

// The service is taken by value because the callers pass the temporary that until(by) gives them.
// The coroutine's frame must own it while the read is suspended; a reference would dangle.
QCoro::Task<BigInt> tokenUnits(BridgeService service, QString owner, QString token)
{
    co_return co_await flows::valueOf(service.tokenBalance(std::move(owner), std::move(token)));
}

QCoro::Task<BigInt> allowanceUnits(BridgeService service, QString owner, QString spender, QString token)
{
    co_return co_await flows::valueOf(
        service.getApprovedAmountOfToken(std::move(owner), std::move(spender), std::move(token)));
}

// The relay fee (priced at the home network's gas price) and the fee of
// sending it on the destination network, in wei.
struct RelayCost
{
    BigInt relayFee;
    BigInt sendFee;
};

// The relay fee has to be worked out first, since the estimate for sending it takes the amount as
// input. With a gasNeed of 200000 and a gas price of 5000000000 wei, relayFee is 1000000000000000
// wei and goes into the estimate as "0.001".
QCoro::Task<RelayCost> relayCost(BridgeService home, BigInt gasNeed, QString from, QString relay, QString endpoint,
                                 eth::Deadline by)
{
    RelayCost cost;
    const BigInt gasPrice = co_await home.gasPrice();
    cost.relayFee = gasNeed * gasPrice;
    cost.sendFee = co_await WalletUtil::getCoinEstGasFeeUnits(from, relay, eth::formatUnits(cost.relayFee, 18), endpoint,
                                                              by);
    co_return cost;
}

// Despite the name, the answer is used as a fee in wei, not as a number of gas units:
// onDepositDetailBS adds it to the bridge fee and compares the sum with the coin balance.
QCoro::Task<BigInt> depositGas(BridgeService home, QString amount, BigInt bridgeFee, QString destinationId,
                               QString recipient, QString resourceId, QString sender)
{
    co_return co_await home.getDepositGas(std::move(amount), std::move(bridgeFee), std::move(destinationId),
                                          std::move(recipient), std::move(resourceId), std::move(sender));
}

} // namespace

// Null stands for no sheet yet as well as for one that has closed, so a caller needs just the one
// test.
ui::OverlayEntry *BridgeController::depositSheet() const
{
    return m_depositSheet && m_depositSheet->isOpen() ? m_depositSheet.data() : nullptr;
}

QCoro::Task<void> BridgeController::checkBridgeFee()
{
    auto alive = guard();
    // A start while a transfer is running is dropped without a toast; the flag is cleared again at
    // the end of this method.
    if (m_isTransferring || !canStartTransfer())
        co_return;
    const std::optional<Wallet> w = wallet();
    // The copies below dereference these members, so one that is unset has to end the transfer
    // here.
    if (!w || !m_homeChain || !m_destinationChain || !m_homeConfig || !m_destinationConfig || !m_selectedToken
        || !m_selectedConfigToken || !m_bridgeService) {
        BrevaneToast::showError(m_bridgeContext, kNotReady);
        co_return;
    }
    // Copies, not references to the members: the user can change the form while the reads and
    // dialogs are open, and the later steps must still use the values from the start.
    auto plan = std::make_shared<TransferPlan>();
    plan->wallet = *w;
    plan->home = *m_homeChain;
    plan->destination = *m_destinationChain;
    plan->homeConfig = *m_homeConfig;
    plan->destinationConfig = *m_destinationConfig;
    plan->configToken = *m_selectedConfigToken;
    plan->token = *m_selectedToken;
    plan->amount = m_amountText.trimmed();
    plan->recipient = m_addressText.trimmed();
    plan->bridgeFee = m_bridgeFee;
    plan->service = m_bridgeService;
    // Set before the first co_await, with no suspension between the test above and this line, so a
    // second start cannot slip in between.
    m_isTransferring = true;
    update();
    co_await runTransfer(plan);
    // The controller may have been destroyed during the transfer; its flag must not be written
    // then.
    if (!alive)
        co_return;
    m_isTransferring = false;
    update();
}

QCoro::Task<void> BridgeController::runTransfer(std::shared_ptr<TransferPlan> plan)
{
    auto alive = guard();
    // The reads before the first confirmation: in words, a wait the user may
    // leave, ended within the bound; a value not read stops the transfer.
    QPointer<flows::ReadWait> wait = new flows::ReadWait(this, m_bridgeContext);
    // The QPointer turns null once the wait is deleted, so the explicit deletes further down and
    // this guard never delete it twice.
    const auto dropWait = qScopeGuard([wait] { delete wait.data(); }); // however it ends
    // The form checks the amount against the stored balance (a double's
    // text) until the node's units arrive: before any fee or approval is
    // paid, the amount is checked against the units the node holds now.
    const QString ticker = plan->token.ticker;
    // Taken before the read suspends, so that showExactBalance can compare it with the form's
    // state when the answer arrives.
    const quint64 generation = m_generation;
    flows::ReadLabel heldLabel{QStringLiteral("Reading your %1 balance.").arg(ticker),
                               QStringLiteral("Your %1 balance").arg(ticker)};
    // The lambda is not a coroutine itself. It calls one that copies its arguments, so the task
    // does not depend on the lambda's captures once it has been created.
    flows::Read<BigInt> readHeld = [plan](eth::Deadline by) {
        return tokenUnits(plan->service->until(by), plan->wallet.walletAddress, plan->token.contractAddress);
    };
    const std::optional<BigInt> held = co_await flows::readUnder<BigInt>(wait, heldLabel, readHeld);
    if (!alive || !held)
        co_return;
    (void)showExactBalance(plan->token.id, plan->wallet.walletAddress, generation, *held); // shown when still the form's
    // Both sides are integers with 18 decimals, so nothing is rounded: for "1.5" the node must
    // hold at least 1500000000000000000 units. One unit less stops the transfer, an equal balance
    // passes.
    if (*held < eth::parseEther(plan->amount)) {
        delete wait.data();
        BrevaneToast::showError(m_bridgeContext, QStringLiteral("You don't have sufficient ") + ticker);
        co_return;
    }
    const QString endpoint = plan->destinationConfig.endpoint;
    const QString relay = plan->destinationConfig.relay;
    const QString coin = plan->destination.chainTicker;
    // This is the coin of the destination network, read at its endpoint, because the relay fee is
    // paid there. The home coin is read later, in onDepositDetailBS.
    flows::ReadLabel walletLabel{QStringLiteral("Reading your %1 balance on %2.").arg(coin, plan->destination.chainName),
                                 QStringLiteral("Your %1 balance on %2").arg(coin, plan->destination.chainName)};
    flows::Read<BigInt> readWallet = [address = plan->wallet.walletAddress, endpoint](eth::Deadline by) {
        return coinUnits(address, endpoint, by);
    };
    const std::optional<BigInt> walletBalance = co_await flows::readUnder<BigInt>(wait, walletLabel, readWallet);
    if (!alive || !walletBalance)
        co_return;
    flows::ReadLabel relayLabel{QStringLiteral("Reading the relay's balance."), QStringLiteral("The relay's balance")};
    flows::Read<BigInt> readRelay = [relay, endpoint](eth::Deadline by) { return coinUnits(relay, endpoint, by); };
    const std::optional<BigInt> relayBalance = co_await flows::readUnder<BigInt>(wait, relayLabel, readRelay);
    if (!alive || !relayBalance)
        co_return;
    flows::ReadLabel costLabel{QStringLiteral("Estimating the relay fee."), QStringLiteral("The relay fee")};
    flows::Read<RelayCost> readCost = [plan, relay, endpoint](eth::Deadline by) {
        return relayCost(plan->service->until(by), plan->destinationConfig.gasNeed, plan->wallet.walletAddress, relay,
                         endpoint, by);
    };
    const std::optional<RelayCost> cost = co_await flows::readUnder<RelayCost>(wait, costLabel, readCost);
    if (!alive || !cost)
        co_return;
    // The reads are over, so the wait goes before a dialog opens rather than at the end of the
    // coroutine.
    delete wait.data();
    plan->relayFee = cost->relayFee;
    plan->sendFee = cost->sendFee;
    // The wallet must cover the fee and the cost of sending it. With a relayFee of 0.001 and a
    // sendFee of 0.0002, a balance of 0.0011 ends here and 0.0012 goes on. The test comes before
    // the relay's own balance is looked at, so it applies whether or not the relay is short.
    if (*walletBalance < plan->relayFee + plan->sendFee) {
        walletBalErrorDialog(plan->relayFee);
        co_return;
    }
    // A relay that holds exactly relayFee is not short, and the fee dialog is skipped. When it is
    // short, the whole relayFee is sent, not the difference.
    if (*relayBalance < plan->relayFee) {
        const bool paid = co_await getFeeDialog(plan);
        if (!alive || !paid)
            co_return;
    }
    // An ERC-20 spender can move only what the owner has allowed. This returns true either for an
    // allowance that is already large enough or after the approval's receipt, so the deposit step
    // starts with the allowance in place.
    const bool approved = co_await checkApproval(plan);
    if (!alive || !approved)
        co_return;
    co_await onDepositDetailBS(plan);
}

void BridgeController::walletBalErrorDialog(const BigInt &relayFee)
{
    // The relay fee is paid on the destination network, so it is named in that network's coin.
    const QString ticker = m_destinationChain ? m_destinationChain->chainTicker : QString();
    d.show(QStringLiteral("You don't have sufficient balance for the bridge fee of ") + fixed(relayFee, 4) + QLatin1Char(' ')
               + ticker + QLatin1Char('.'),
           kBridgeFee, QString(), [] { d.hide(); }, QStringLiteral("Ok"), {.isWarning = true});
}

// Asks twice: first whether to pay the fee at all, then with a confirmation sheet and the PIN.
// True means the fee's transaction succeeded on chain; a refusal or a failed write gives false,
// and runTransfer stops.
QCoro::Task<bool> BridgeController::getFeeDialog(std::shared_ptr<TransferPlan> plan)
{
    auto alive = guard();
    const QString ticker = plan->destination.chainTicker;
    QPointer<ui::OverlayEntry> choice = bridge_dialogs::openChoice(
        m_bridgeContext, false, kFeeForDeposit,
        QStringLiteral("We are a non-profitable blockchain. Before depositing, A gas fee of ") + fixed(plan->relayFee, 4)
            + QLatin1Char(' ') + ticker + QStringLiteral(" is required for this process."),
        QStringLiteral("Cancel"), QStringLiteral("Send Fee"), [](ui::OverlayEntry *entry) { entry->close(true); });
    if (!choice)
        co_return false;
    // "Send Fee" closes the entry with true. An entry closed without a value gives an invalid
    // QVariant, which converts to false and so counts as a refusal.
    const QVariant sendFee = co_await choice->result();
    if (!alive || !sendFee.toBool())
        co_return false;
    QPointer<QWidget> context = m_bridgeContext;
    auto open = [this, plan, context, ticker](std::function<void()> confirm) {
        // The sheet gets both fees with all their decimals, unlike the question before it, which
        // rounds to four places.
        return sendConfirmationBS(context, eth::formatUnits(plan->relayFee, 18), eth::formatUnits(plan->sendFee, 18),
                                  plan->wallet.walletAddress, std::move(confirm), ticker, plan->destinationConfig.relay,
                                  ticker);
    };
    const bool authorised = co_await flows::confirmWithPin(std::move(open), context);
    if (!alive || !authorised)
        co_return false;
    co_return co_await sendBridgeFee(plan);
}

QCoro::Task<bool> BridgeController::sendBridgeFee(std::shared_ptr<TransferPlan> plan)
{
    auto alive = guard();
    // Sent on the destination entry's node for the destination row's chain:
    // a node that serves another chain is refused before anything is signed.
    Chain destination = plan->destination;
    // writeToReceipt takes its node from primaryRPCUrl, so setting it here makes the receipt be
    // looked for on the same node that the transfer is sent to. The change is made on a copy; the
    // plan keeps its own chain row.
    destination.primaryRPCUrl = plan->destinationConfig.endpoint;
    QString from = plan->wallet.walletAddress;
    QString to = plan->destinationConfig.relay;
    // formatUnits with 18 decimals loses nothing, so the text stands for exactly relayFee wei.
    QString amount = eth::formatUnits(plan->relayFee, 18);
    QString endpoint = destination.primaryRPCUrl;
    // The key is not captured but passed in when the write is run. The chain id goes on to
    // transferCoin; the approval and the deposit leave theirs unused.
    flows::Write write = [from, to, amount, endpoint](QString key, BigInt chainId) {
        return WalletUtil::transferCoin(from, to, key, amount, endpoint, chainId);
    };
    const std::optional<QString> hash = co_await writeToReceipt(plan->wallet, destination, std::move(write), kFeeFailed,
                                                                {kWriteKind, QStringLiteral("Bridge fee")});
    if (!alive)
        co_return false;
    co_return hash.has_value();
}

// Answers true when the deposit may go ahead. No dialog opens and no PIN is asked for when the
// handler's allowance already covers the amount.
QCoro::Task<bool> BridgeController::checkApproval(std::shared_ptr<TransferPlan> plan)
{
    auto alive = guard();
    QPointer<flows::ReadWait> wait = new flows::ReadWait(this, m_bridgeContext);
    flows::ReadLabel label = flows::allowanceLabel(plan->token.ticker);
    flows::Read<BigInt> read = [plan](eth::Deadline by) {
        return allowanceUnits(plan->service->until(by), plan->wallet.walletAddress, plan->homeConfig.erc20Handler,
                              plan->token.contractAddress);
    };
    const std::optional<BigInt> allowed = co_await flows::readUnder<BigInt>(wait, label, read);
    if (!alive)
        co_return false;
    delete wait.data();
    // An allowance not read asks for no approval: the transfer stops (told).
    if (!allowed)
        co_return false;
    // The allowance is compared in units of 18 decimals: with an amount of "2", an allowance of
    // 2000000000000000000 is enough and no approval is sent.
    if (*allowed >= eth::parseEther(plan->amount))
        co_return true;
    QPointer<QWidget> context = m_bridgeContext;
    const QString ticker = plan->home.chainTicker;
    // "Approve" does not close the dialog with a value, as the fee question does; it calls
    // confirm, which confirmWithPin supplied. The ticker is the home network's, since the
    // approval's gas is paid there.
    auto open = [context, ticker](std::function<void()> confirm) {
        return bridge_dialogs::openChoice(
            context, true, kApproveForTransfer,
            QStringLiteral("Are you sure you want to transfer? Before transferring, we need approval for "
                           "this process, and you will need some ")
                + ticker + QStringLiteral(" for gas fees."),
            QStringLiteral("Cancel"), QStringLiteral("Approve"),
            [confirm = std::move(confirm)](ui::OverlayEntry *) { confirm(); });
    };
    const bool authorised = co_await flows::confirmWithPin(std::move(open), context);
    if (!alive || !authorised)
        co_return false;
    co_return co_await getApproval(plan);
}

QCoro::Task<bool> BridgeController::getApproval(std::shared_ptr<TransferPlan> plan)
{
    auto alive = guard();
    std::shared_ptr<BridgeService> service = plan->service;
    QString handler = plan->homeConfig.erc20Handler;
    QString token = plan->token.contractAddress;
    // The write owns all it uses, the service included, and does not capture this, so it does not
    // rely on the controller staying alive.
    flows::Write write = [service, handler, token](QString key, BigInt) {
        return service->approveToken(key, handler, token);
    };
    const std::optional<QString> hash = co_await writeToReceipt(plan->wallet, plan->home, std::move(write), kApprovalFailed,
                                                                {kWriteKind, QStringLiteral("Approval")});
    if (!alive)
        co_return false;
    co_return hash.has_value();
}

// Reads what the deposit will cost and what the wallet holds, shows both on the sheet, and starts
// the deposit only after the PIN. It runs after the approval step, so the balance read here
// already reflects gas spent on an approval.
QCoro::Task<void> BridgeController::onDepositDetailBS(std::shared_ptr<TransferPlan> plan)
{
    auto alive = guard();
    QPointer<flows::ReadWait> wait = new flows::ReadWait(this, m_bridgeContext);
    const auto dropWait = qScopeGuard([wait] { delete wait.data(); }); // however it ends
    flows::ReadLabel depositFeeLabel = flows::feeLabel();
    // These arguments have to match the ones onStartTransfer deposits with; otherwise the fee on
    // the sheet would belong to another transaction.
    flows::Read<BigInt> readFee = [plan](eth::Deadline by) {
        return depositGas(plan->service->until(by), plan->amount, plan->bridgeFee,
                          QString::number(plan->destinationConfig.id), plan->recipient, plan->configToken.resourceId,
                          plan->wallet.walletAddress);
    };
    const std::optional<BigInt> fee = co_await flows::readUnder<BigInt>(wait, depositFeeLabel, readFee);
    if (!alive || !fee)
        co_return;
    const QString coin = plan->home.chainTicker;
    flows::ReadLabel balanceLabel{QStringLiteral("Reading your %1 balance.").arg(coin),
                                  QStringLiteral("Your %1 balance").arg(coin)};
    flows::Read<BigInt> readBalance = [address = plan->wallet.walletAddress, rpcUrl = plan->home.primaryRPCUrl](
                                          eth::Deadline by) { return coinUnits(address, rpcUrl, by); };
    const std::optional<BigInt> balance = co_await flows::readUnder<BigInt>(wait, balanceLabel, readBalance);
    if (!alive || !balance)
        co_return;
    delete wait.data();
    BridgeDepositSheet::Values values;
    values.amount = plan->amount;
    values.tokenTicker = plan->token.ticker;
    values.balance = eth::formatUnits(*balance, 18);
    values.fee = eth::formatUnits(*fee, 18);
    values.bridgeFee = eth::formatUnits(plan->bridgeFee, 18);
    // Coins only: the token amount is not part of the total. A fee of 0.0004 and a bridge fee of
    // 0.01 give 0.0104, and a balance of exactly that still counts as enough.
    values.total = eth::formatUnits(*fee + plan->bridgeFee, 18);
    values.coinTicker = coin;
    // The deposit pays the bridge fee as its value, and its gas.
    values.enough = *balance >= *fee + plan->bridgeFee;
    QPointer<QWidget> context = m_bridgeContext;
    auto open = [this, context, values](std::function<void()> confirm) -> ui::OverlayEntry * {
        // The context widget may be gone by the time the sheet opens, or have no host of its own;
        // the primary host then takes the sheet. Without that one either, null is returned and no
        // sheet is created.
        ui::OverlayHost *host = context ? ui::OverlayHost::of(context) : ui::OverlayHost::primary();
        if (!host)
            host = ui::OverlayHost::primary();
        if (!host)
            return nullptr;
        auto *sheet = new BridgeDepositSheet(values, std::move(confirm));
        // Kept in the member so that depositSheet() can find the sheet while it is open.
        m_depositSheet = host->push(sheet, ui::OverlayOptions::dialog(false, true, true));
        return m_depositSheet;
    };
    const bool authorised = co_await flows::confirmWithPin(std::move(open), context);
    if (!alive || !authorised)
        co_return;
    co_await onStartTransfer(plan);
}

QCoro::Task<void> BridgeController::onStartTransfer(std::shared_ptr<TransferPlan> plan)
{
    auto alive = guard();
    std::shared_ptr<BridgeService> service = plan->service;
    QString amount = plan->amount;
    QString destinationId = QString::number(plan->destinationConfig.id);
    BigInt value = plan->bridgeFee;
    QString recipient = plan->recipient;
    QString resourceId = plan->configToken.resourceId;
    flows::Write write = [service, amount, destinationId, value, recipient, resourceId](QString key, BigInt) {
        return service->deposit(amount, key, destinationId, value, recipient, resourceId);
    };
    const std::optional<QString> hash = co_await writeToReceipt(plan->wallet, plan->home, std::move(write), kDepositFailed,
                                                                {kWriteKind, QStringLiteral("Bridge deposit")});
    // A hash arrives only with a successful receipt, so the completion dialog is not shown, and
    // the form not cleared, for a deposit that failed or is still pending.
    if (!alive || !hash)
        co_return;
    TrxCompleteOptions options;
    options.blockExplorerUrl = plan->home.blockExplorerUrl;
    onTrxCompleteDialog(kDepositComplete, *hash, options);
    resetAfterDeposit();
}

// Shared by the three writes of a transfer. It gives back the hash only when the receipt reports
// success; other endings give nullopt after whatever toast belongs to them, so callers just stop
// and add no message.
QCoro::Task<std::optional<QString>> BridgeController::writeToReceipt(Wallet wallet, Chain chain, flows::Write write,
                                                                     QString failedText, flows::WriteLabel label)
{
    auto alive = guard();
    // Copied now because chain is moved into sendFollowed below and must not be read after that.
    const QString rpcUrl = chain.primaryRPCUrl;
    // In words from the moment it is signed and sent; the user may leave it,
    // and it stays followed (the form holds meanwhile).
    QPointer<flows::WriteWait> wait = new flows::WriteWait(label.name.toLower(), this);
    wait->sending();
    const flows::WriteAnswer answer = co_await flows::sendFollowed(label, std::move(wallet), std::move(chain),
                                                                   std::move(write), m_bridgeContext, this);
    if (!alive)
        co_return std::nullopt;
    // result carries either the transaction hash or the text of what went wrong. The shape of a
    // hash tells them apart, and other text is shown as the error.
    if (!isTransactionHash(answer.result)) {
        delete wait.data();
        BrevaneToast::showError(m_bridgeContext, answer.result);
        co_return std::nullopt;
    }
    // The reference stays valid across the next co_await because answer lives in this coroutine's
    // frame.
    const QString &hash = answer.result;
    // The wait is null when the user has left it. Only the words on screen are skipped then; the
    // receipt is still awaited.
    if (wait)
        wait->sent(hash, !answer.unconfirmed.isEmpty());
    const eth::ReceiptEnd end = co_await flows::awaitFollowed(hash, this, rpcUrl);
    if (!alive)
        co_return std::nullopt;
    delete wait.data();
    switch (end.outcome) {
    case eth::ReceiptOutcome::Success:
        co_return hash;
    case eth::ReceiptOutcome::Failed:
        BrevaneToast::showError(m_bridgeContext, failedText);
        break;
    // Not known to have failed, so the toast is a plain one and not an error. The transfer stops
    // all the same, because the next step relies on this one being mined.
    case eth::ReceiptOutcome::StillPending:
        BrevaneToast::show(m_bridgeContext, flows::stillPendingText(hash));
        break;
    // Ends without a toast; the caller gets nullopt as for a failure.
    case eth::ReceiptOutcome::Stopped:
        break;
    }
    co_return std::nullopt;
}

// Each text is set and then passed to its change handler, so that what depends on it is worked out
// anew for the empty text. The signal follows once both are cleared. The balance is read again
// last, since the deposit has just spent from it.
void BridgeController::resetAfterDeposit()
{
    setAddressText(QString());
    onAddressChange(QString());
    setAmountText(QString());
    onAmountChange(QString());
    emit formTextsChanged();
    update();
    getBalance();
}

// The writes of StakeController: a programme stake (allowance, approval when
// short, deposit), a native stake, the monthly and full claims and the native
// cancel. The reads before each confirmation (the allowance, the fee, the
// coin balance) wait in words, may be left and end within the bound
// (flows::ReadWait); a value not read is told and offers no confirmation.
// Each write goes through the one signed-write flow's steps, under its wait
// in words (which the user may leave: the write stays followed for the run),
// and waits for its receipt on the stake chain.
#include "app/modules/convert/stake/StakeController.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QScopeGuard>

#include "app/flows/FollowedWrites.h"
#include "app/flows/HeldForm.h"
#include "app/flows/ReadWait.h"
#include "app/flows/SignedWriteFlow.h"
#include "app/flows/WriteWait.h"
#include "app/modules/convert/ConvertController.h"
#include "app/modules/convert/stake/RewardHistoryView.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/eth/Units.h"
#include "core/utils/CUtil.h"
#include "core/utils/PaidAmount.h"
#include "core/utils/Web3Utils.h"
#include "core/wallet/WalletUtil.h"
#include "ui/dialogs/BalanceCheckSheet.h"
#include "ui/dialogs/D.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"

namespace {
const QString kProgramLog = QStringLiteral("STAKE_PROGRAM :: ");

// A fee read whose failure also writes `failureLog` (when given) before it
// is told.
QCoro::Task<Big> loggedFee(std::function<QCoro::Task<Big>(eth::Deadline)> read, QString failureLog, eth::Deadline by)
{
    try {
        co_return co_await read(by);
    } catch (const std::exception &e) {
        if (!failureLog.isEmpty())
            Log::write(failureLog + errorText(e));
        throw;
    }
}

// The confirmation's text of a write whose fee the wallet must hold.
QString feeWarning(const Big &fee, const QString &ticker, const QString &purpose)
{
    return QStringLiteral("You must have ") + ToFixedAuto::toFixedAuto(fee) + QLatin1Char(' ') + ticker
           + QStringLiteral(" in your wallet to ") + purpose + QLatin1Char('.');
}

// A hook of a write step whose work has nothing to wait for. Hooks call
// plain coroutines that take copies, never a lambda with captures that is
// itself a coroutine: its captures live in the closure, not in its frame.
QCoro::Task<void> runNow(std::function<void(bool)> work, bool received)
{
    work(received);
    co_return;
}

std::function<QCoro::Task<void>(bool)> atClose(std::function<void(bool received)> work)
{
    return [work](bool received) { return runNow(work, received); };
}

// The native stake's reload once its send has answered: its list, awaited, then its figures.
QCoro::Task<void> reloadNativeStakes(StakeController *self, Controller::Guard alive)
{
    co_await self->getStakes(false);
    if (alive)
        async::startDetached(self->getDetails(), QStringLiteral("Stake Details"));
}

// A cancel's reload before its report: the list (awaited, with its loading
// state) and, once the receipt is in, the figures.
QCoro::Task<void> reloadCancelled(StakeController *self, Controller::Guard alive, bool received)
{
    co_await self->getStakes(false);
    if (alive && received)
        async::startDetached(self->getDetails(), QStringLiteral("Stake Details"));
}

// A native write's completion dialog: it stays until its back button, which
// loads both native lists again.
TrxCompleteOptions nativeCompletion(QPointer<StakeController> self, const Chain &chain)
{
    TrxCompleteOptions options;
    options.blockExplorerUrl = chain.blockExplorerUrl;
    options.canPop = false;
    options.onBack = [self] {
        d.hide();
        if (!self)
            return;
        async::startDetached(self->getStakes(false), QStringLiteral("Stake List"));
        async::startDetached(self->getDetails(), QStringLiteral("Stake Details"));
    };
    return options;
}
} // namespace

// What a write adds to the one step every write of this screen goes through.
struct StakeController::WriteStep
{
    // Asks for the PIN; true once it was given.
    std::function<QCoro::Task<bool>()> confirm;
    flows::Write write;
    // What it is, for its wait, its follow and its toasts.
    flows::WriteLabel label;
    // The log line's words before the hash; no line when empty.
    QString hashLog;
    // The toast when the receipt says the write failed.
    QString failedText;
    // Awaited once the send has answered, whatever it answered.
    std::function<QCoro::Task<void>()> afterSend;
    // Awaited before the loading dialog closes: after the receipt (true) or a refused send (false).
    std::function<QCoro::Task<void>(bool received)> beforeClose;
};

QCoro::Task<std::optional<QString>> StakeController::runWrite(Wallet wallet, Chain chain, WriteStep step)
{
    auto alive = guard();
    const bool authorised = co_await step.confirm();
    if (!alive || !authorised)
        co_return std::nullopt;
    m_writing = true;
    update();
    std::optional<QString> hash = co_await writeToReceipt(std::move(wallet), std::move(chain), std::move(step));
    if (!alive)
        co_return std::nullopt;
    m_writing = false;
    update();
    co_return hash;
}

QCoro::Task<std::optional<QString>> StakeController::writeToReceipt(Wallet wallet, Chain chain, WriteStep step)
{
    auto alive = guard();
    const QString rpcUrl = chain.primaryRPCUrl;
    QPointer<flows::WriteWait> wait = new flows::WriteWait(step.label.name.toLower(), this);
    wait->sending();
    const flows::WriteAnswer answer = co_await flows::sendFollowed(step.label, std::move(wallet), std::move(chain),
                                                                   std::move(step.write), m_stakeContext, this);
    if (!alive)
        co_return std::nullopt;
    if (!step.hashLog.isEmpty())
        Log::write(kProgramLog + step.hashLog + answer.result);
    if (step.afterSend) {
        co_await step.afterSend();
        if (!alive)
            co_return std::nullopt;
    }
    const bool sent = isTransactionHash(answer.result);
    eth::ReceiptEnd end{eth::ReceiptOutcome::Failed};
    if (sent) {
        if (wait)
            wait->sent(answer.result, !answer.unconfirmed.isEmpty());
        end = co_await flows::awaitFollowed(answer.result, this, rpcUrl);
        if (!alive)
            co_return std::nullopt;
    }
    if (step.beforeClose) {
        co_await step.beforeClose(sent);
        if (!alive)
            co_return std::nullopt;
    }
    delete wait.data();
    if (!sent) {
        reportFailure(answer.result);
        co_return std::nullopt;
    }
    const eth::ReceiptOutcome outcome = end.outcome;
    if (outcome == eth::ReceiptOutcome::Success)
        co_return answer.result;
    if (outcome == eth::ReceiptOutcome::Failed)
        reportFailure(step.failedText);
    else if (outcome == eth::ReceiptOutcome::StillPending)
        BrevaneToast::show(m_stakeContext, flows::stillPendingText(answer.result));
    co_return std::nullopt;
}

QCoro::Task<std::optional<Big>> StakeController::writeFee(std::function<QCoro::Task<Big>(eth::Deadline)> read,
                                                          QString failureLog)
{
    auto alive = guard();
    QPointer<flows::ReadWait> wait = new flows::ReadWait(this, m_stakeContext);
    flows::ReadLabel label = flows::feeLabel();
    flows::Read<Big> logged = [read, failureLog](eth::Deadline by) { return loggedFee(read, failureLog, by); };
    const std::optional<Big> fee = co_await flows::readUnder<Big>(wait, label, logged);
    if (!alive)
        co_return std::nullopt;
    delete wait.data();
    co_return fee;
}

// What a stake's confirmation shows and checks.
struct StakeController::StakeSheet
{
    std::function<QCoro::Task<Big>(eth::Deadline)> fee; // whole coins, its calls ended by the deadline; throws
    QString failureLog;                                 // the log line's words before a failed fee's error
    QString address;                                    // whose coin balance is read
    bool native = false;                                // the amount is paid in the coin too
    Big amount = Big::zero();                           // whole units of `ticker`
    QString amountText;                                 // as the form shows it
    QString ticker;                                     // of the amount
    QString coinTicker;
};

QCoro::Task<bool> StakeController::confirmStake(StakeSheet sheet)
{
    auto alive = guard();
    if (!m_network)
        co_return false;
    const QString rpcUrl = m_network->primaryRPCUrl;
    QPointer<flows::ReadWait> wait = new flows::ReadWait(this, m_stakeContext);
    const auto dropWait = qScopeGuard([wait] { delete wait.data(); }); // however it ends
    flows::ReadLabel feeLabel = flows::feeLabel();
    flows::Read<Big> readFee = [read = sheet.fee, failureLog = sheet.failureLog](eth::Deadline by) {
        return loggedFee(read, failureLog, by);
    };
    const std::optional<Big> fee = co_await flows::readUnder<Big>(wait, feeLabel, readFee);
    if (!alive || !fee)
        co_return false;
    flows::ReadLabel balanceLabel{QStringLiteral("Reading your %1 balance.").arg(sheet.coinTicker),
                                  QStringLiteral("Your %1 balance").arg(sheet.coinTicker)};
    flows::Read<BigInt> readBalance = [address = sheet.address, rpcUrl](eth::Deadline by) {
        return WalletUtil::getCoinBalanceUnits(address, rpcUrl, by);
    };
    const std::optional<BigInt> balance = co_await flows::readUnder<BigInt>(wait, balanceLabel, readBalance);
    if (!alive || !balance)
        co_return false;
    delete wait.data();
    const QString held = eth::formatUnits(*balance, 18);
    const Big owed = stake_rules::owedCoins(sheet.native, sheet.amount, *fee);
    ui::BalanceCheckSheet::Values values;
    values.title = QStringLiteral("Stake Now");
    values.amount = sheet.amountText;
    values.ticker = sheet.ticker;
    values.balance = held;
    values.coinTicker = sheet.coinTicker;
    values.rows = {{QStringLiteral("Amount"), sheet.amountText, sheet.ticker, QStringLiteral("amountRow")},
                   {QStringLiteral("Fee"), paid_amount::shownAtLeast(fee->toStringAsFixed(18)), sheet.coinTicker,
                    QStringLiteral("feeRow")}};
    // The fee and the total are never drawn below what is paid (the display
    // cuts its digits): both rounded up where it cuts them.
    if (sheet.native)
        values.rows.append({QStringLiteral("Total"), paid_amount::shownAtLeast(owed.toString()), sheet.coinTicker,
                            QStringLiteral("totalRow")});
    values.covered = stake_rules::covers(held, owed);
    values.warning = QStringLiteral("You don't have sufficient ") + sheet.coinTicker
                     + (sheet.native ? QStringLiteral(" for stake BRV") : QStringLiteral(" for network fee"));
    values.buttonText = QStringLiteral("Stake Now");
    values.sheetName = QStringLiteral("stakeConfirmation");
    QPointer<QWidget> context = m_stakeContext;
    auto open = [context, values](std::function<void()> confirm) -> ui::OverlayEntry * {
        ui::OverlayHost *host = context ? ui::OverlayHost::of(context) : ui::OverlayHost::primary();
        if (!host)
            return nullptr;
        return host->push(new ui::BalanceCheckSheet(values, std::move(confirm)),
                          ui::OverlayOptions::dialog(false, true, false));
    };
    co_return co_await flows::confirmWithPin(std::move(open), context);
}

QCoro::Task<eth::ReceiptEnd> StakeController::checkTrxStatus(QString hash)
{
    const QString rpcUrl = m_network ? m_network->primaryRPCUrl : QString();
    return flows::awaitFollowed(std::move(hash), this, rpcUrl);
}

bool StakeController::mayWrite()
{
    if (canWrite())
        return true;
    // A tap on a claim or cancel of the list while the form holds.
    BrevaneToast::show(m_stakeContext, m_hold->isHeld() ? heldNotice() : kWriteRunning);
    return false;
}

void StakeController::reportFailure(const QString &text)
{
    BrevaneToast::showError(m_stakeContext, text);
}

QCoro::Task<bool> StakeController::confirmWrite(QString title, QString message, QString leftText, QString rightText)
{
    QPointer<QWidget> context = m_stakeContext;
    auto open = [title, message, leftText, rightText, context](std::function<void()> confirm) -> ui::OverlayEntry * {
        ui::OverlayHost *host = context ? ui::OverlayHost::of(context) : ui::OverlayHost::primary();
        if (!host || host->isDialogOnTop())
            return nullptr;
        auto *view = new ui::DView(true, title, message, true, leftText, rightText, {}, std::move(confirm));
        ui::OverlayOptions options;
        options.kind = ui::OverlayKind::Dialog;
        ui::OverlayEntry *entry = host->push(view, options);
        QPointer<ui::OverlayEntry> layer(entry);
        QObject::connect(view->leftButton(), &QAbstractButton::clicked, entry, [layer] {
            if (layer)
                layer->close();
        });
        return entry;
    };
    co_return co_await flows::confirmWithPin(std::move(open), context);
}

// ---- the programme ----

QCoro::Task<void> StakeController::checkApproval()
{
    auto alive = guard();
    const std::optional<Wallet> wallet = currentWallet();
    std::shared_ptr<StakeService> service = m_stakeService;
    if (!wallet || !service || !m_stakeToken || !m_network || !m_selectedPlan || !m_isAmountValid || !m_canStake
        || !mayWrite())
        co_return;
    Log::write(kProgramLog + QStringLiteral("Staking Start"));
    // What the form shows now is what is approved and staked.
    QString amount = m_amountText.trimmed();
    int planIndex = *m_selectedPlan;
    QString token = m_stakeToken->tokenContract;
    // An allowance not read asks for no approval: the stake stops (told).
    QPointer<flows::ReadWait> wait = new flows::ReadWait(this, m_stakeContext);
    flows::ReadLabel label = flows::allowanceLabel(m_stakeToken->tokenTicker);
    flows::Read<Big> read = [service, owner = wallet->walletAddress, token](eth::Deadline by) {
        return service->until(by).getApproveValue(owner, token);
    };
    const std::optional<Big> allowed = co_await flows::readUnder<Big>(wait, label, read);
    if (!alive)
        co_return;
    delete wait.data();
    if (!allowed)
        co_return;
    const Big allowance = *allowed;
    Log::write(kProgramLog + QStringLiteral("Approved Amount == ") + allowance.toString());
    if (!allowance.lt(stake_rules::amountOf(amount))) {
        co_await onDepositDetailBS(amount, planIndex);
        co_return;
    }
    WriteStep step;
    step.confirm = [this] {
        return confirmWrite(QStringLiteral("Approve for Stake"),
                            QStringLiteral("Are you sure you want to invest in staking? Before staking, we need approval "
                                           "for this process, and you will need some funds for gas fees."),
                            QStringLiteral("Cancel"), QStringLiteral("Approve"));
    };
    step.write = [service, token](QString key, BigInt) { return service->getApproval(key, token); };
    step.label = {kWriteKind, QStringLiteral("Approval")};
    step.hashLog = QStringLiteral("Approval Hash = ");
    step.failedText = QStringLiteral("Failed to Approval");
    // The stake spends what the approval allows: it waits for its receipt.
    const std::optional<QString> hash = co_await runWrite(*wallet, *m_network, std::move(step));
    if (alive && hash)
        co_await onDepositDetailBS(amount, planIndex);
}

QCoro::Task<void> StakeController::onDepositDetailBS(QString amount, int planIndex)
{
    auto alive = guard();
    const std::optional<Wallet> wallet = currentWallet();
    std::shared_ptr<StakeService> service = m_stakeService;
    if (!wallet || !service || !m_network || !m_stakeToken)
        co_return;
    QString address = wallet->walletAddress;
    StakeSheet sheet;
    sheet.fee = [service, amount, planIndex, address](eth::Deadline by) {
        return service->until(by).stakeFee(amount, planIndex, address);
    };
    sheet.failureLog = kProgramLog + QStringLiteral("Stake Fee Error == ");
    sheet.address = address;
    sheet.amount = stake_rules::amountOf(amount);
    sheet.amountText = amount;
    sheet.ticker = m_stakeToken->tokenTicker;
    sheet.coinTicker = m_network->chainTicker;
    const Chain chain = *m_network;
    WriteStep step;
    step.confirm = [this, sheet] { return confirmStake(sheet); };
    step.write = [service, amount, planIndex](QString key, BigInt) { return service->stakeNow(amount, planIndex, key); };
    step.label = {kWriteKind, QStringLiteral("Stake")};
    step.hashLog = QStringLiteral("Main Stake hash = ");
    step.failedText = QStringLiteral("Failed to stake");
    step.beforeClose = atClose([this](bool received) {
        if (received) {
            m_amountText.clear();
            onAmountChange(QString());
            // The locked total and the list follow the stake.
            reloadAfterWrite();
        }
    });
    const std::optional<QString> hash = co_await runWrite(*wallet, chain, std::move(step));
    if (!alive || !hash)
        co_return;
    TrxCompleteOptions options;
    options.blockExplorerUrl = chain.blockExplorerUrl;
    onTrxCompleteDialog(kStakePlaced, *hash, options);
}

// ---- native staking ----

QCoro::Task<void> StakeController::onStakeConfirmationBS()
{
    auto alive = guard();
    const std::optional<Wallet> wallet = currentWallet();
    std::shared_ptr<StakingService> service = m_stakingService;
    if (!wallet || !service || !m_network || !m_nativeStakeAmount
        || !stake_rules::canStakeNative(m_coinBalance, *m_nativeStakeAmount) || !mayWrite())
        co_return;
    // The amount the dialog shows is the amount paid: the write refuses when
    // the contract's amount changed meanwhile.
    Big amount = *m_nativeStakeAmount;
    QString address = wallet->walletAddress;
    StakeSheet sheet;
    sheet.fee = [service, address](eth::Deadline by) { return service->until(by).stakeFee(address); };
    sheet.failureLog = QStringLiteral("Stake BRV GAS FEE ::: ");
    sheet.address = address;
    sheet.native = true;
    sheet.amount = amount;
    sheet.amountText = amount.toStringAsFixed(2);
    sheet.ticker = m_network->chainTicker;
    sheet.coinTicker = m_network->chainTicker;
    const Chain chain = *m_network;
    WriteStep step;
    step.confirm = [this, sheet] { return confirmStake(sheet); };
    step.write = [service, amount](QString key, BigInt) { return service->stake(key, amount); };
    step.label = {kWriteKind, QStringLiteral("Stake")};
    step.hashLog = QStringLiteral("Main Stake hash = ");
    step.failedText = QStringLiteral("Failed to stake");
    step.afterSend = [this] { return reloadNativeStakes(this, guard()); };
    // Once the receipt is in, the figures follow what it did.
    step.beforeClose = atClose([this](bool received) {
        if (received)
            async::startDetached(getDetails(), QStringLiteral("Stake Details"));
    });
    const std::optional<QString> hash = co_await runWrite(*wallet, chain, std::move(step));
    if (!alive || !hash)
        co_return;
    onTrxCompleteDialog(kStakePlaced, *hash, nativeCompletion(this, chain));
}

// ---- claims and the native cancel ----

QCoro::Task<void> StakeController::monthlyClaimDialog(int position)
{
    return claim(position, false);
}

QCoro::Task<void> StakeController::totallyClaimDialog(int position)
{
    return claim(position, true);
}

QCoro::Task<void> StakeController::claim(int position, bool full)
{
    auto alive = guard();
    const std::optional<Wallet> wallet = currentWallet();
    std::shared_ptr<StakeService> service = m_stakeService;
    if (!wallet || !service || !m_network || position < 0 || position >= m_programStakes.size() || !mayWrite())
        co_return;
    // The contract's own index of the stake, never a position in the list.
    const int index = m_programStakes.at(position).index;
    QString address = wallet->walletAddress;
    std::function<QCoro::Task<Big>(eth::Deadline)> read = [service, index, address, full](eth::Deadline by) {
        const StakeService bounded = service->until(by);
        return full ? bounded.claimFee(index, address) : bounded.monthlyClaimFee(index, address);
    };
    const QString failureLog = kProgramLog
                               + (full ? QStringLiteral("totally claim staking reward error ")
                                       : QStringLiteral("monthly claim staking reward error "));
    const std::optional<Big> fee = co_await writeFee(std::move(read), failureLog);
    if (full && fee)
        Log::write(kProgramLog + QStringLiteral("Fee == ") + fee->toStringAsFixed(18));
    if (!alive || !fee)
        co_return;
    const Chain chain = *m_network;
    WriteStep step;
    step.confirm = [this, warning = feeWarning(*fee, chain.chainTicker, QStringLiteral("claim staking reward"))] {
        return confirmWrite(QStringLiteral("Claim Stake Reward"), warning, QStringLiteral("Cancel"),
                            QStringLiteral("Claim"));
    };
    step.write = [service, index, full](QString key, BigInt) {
        return full ? service->claim(index, key) : service->monthlyClaim(index, key);
    };
    step.label = {kWriteKind, QStringLiteral("Claim")};
    step.hashLog = full ? QStringLiteral("Claim hash = ") : QStringLiteral("Monthly Claim hash = ");
    step.failedText = QStringLiteral("Claim Failed");
    step.beforeClose = atClose([this](bool) { reloadAfterWrite(); });
    const std::optional<QString> hash = co_await runWrite(*wallet, chain, std::move(step));
    if (!alive || !hash)
        co_return;
    TrxCompleteOptions options;
    options.blockExplorerUrl = chain.blockExplorerUrl;
    onTrxCompleteDialog(kClaimed, *hash, options);
}

QCoro::Task<void> StakeController::withdrawStake(qint64 stakeId)
{
    auto alive = guard();
    const std::optional<Wallet> wallet = currentWallet();
    std::shared_ptr<StakingService> service = m_stakingService;
    if (!wallet || !service || !m_network || !mayWrite())
        co_return;
    QString address = wallet->walletAddress;
    std::function<QCoro::Task<Big>(eth::Deadline)> read = [service, stakeId, address](eth::Deadline by) {
        return service->until(by).withdrawFee(stakeId, address);
    };
    const std::optional<Big> fee = co_await writeFee(std::move(read));
    if (!alive || !fee)
        co_return;
    const Chain chain = *m_network;
    WriteStep step;
    step.confirm = [this, warning = feeWarning(*fee, chain.chainTicker, QStringLiteral("cancel stake"))] {
        return confirmWrite(QStringLiteral("Cancel Stake"), warning, QStringLiteral("No"), QStringLiteral("Yes"));
    };
    step.write = [service, stakeId](QString key, BigInt) { return service->withdraw(stakeId, key); };
    step.label = {kWriteKind, QStringLiteral("Stake cancel")};
    step.failedText = QStringLiteral("Cancel stake failed");
    step.beforeClose = [this](bool received) { return reloadCancelled(this, guard(), received); };
    const std::optional<QString> hash = co_await runWrite(*wallet, chain, std::move(step));
    if (!alive || !hash)
        co_return;
    TrxCompleteOptions options = nativeCompletion(this, chain);
    options.content = QStringLiteral("Your Stake ") + QString::number(stakeId)
                      + QStringLiteral(" has been successfully canceled and balance has been deposited to your wallet "
                                       "address. \n\n Click on \"View on Blockchain Explorer\" button to see "
                                       "transaction on Blockchain Explorer.");
    onTrxCompleteDialog(kCancelled, *hash, options);
}

// ---- reward history ----

void StakeController::rewardHistory(const QJsonArray &entries, qint64 stakeId)
{
    ui::OverlayHost *host = m_stakeContext ? ui::OverlayHost::of(m_stakeContext) : ui::OverlayHost::primary();
    if (!host || !m_network)
        return;
    const QString base = explorerBase(m_network->blockExplorerUrl);
    auto onView = [base](const QString &hash) { openLinks(base + QStringLiteral("/tx/") + hash); };
    host->push(new RewardHistoryView(stakeId, entries, m_network->chainTicker, std::move(onView)),
               ui::OverlayOptions::dialog(true, true));
}

// The writes of StakeController: a programme stake (allowance, approval when
// short, deposit), a native stake, the monthly and full claims and the native
// cancel. Each goes through the one signed-write flow's steps and waits for
// its receipt on the stake chain.
#include "app/modules/convert/stake/StakeController.h"

#include <QAbstractButton>
#include <QPushButton>

#include "app/flows/SignedWriteFlow.h"
#include "app/modules/convert/ConvertController.h"
#include "app/modules/convert/stake/RewardHistoryView.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/decimal/NumberText.h"
#include "core/utils/CUtil.h"
#include "core/utils/Web3Utils.h"
#include "core/wallet/WalletUtil.h"
#include "ui/dialogs/D.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"

namespace {
const QString kProgramLog = QStringLiteral("STAKE_PROGRAM :: ");

void closeLoading(QPointer<ui::OverlayEntry> loading)
{
    if (loading)
        loading->close();
}
} // namespace

QCoro::Task<eth::ReceiptOutcome> StakeController::checkTrxStatus(QString hash)
{
    const QString rpcUrl = m_network ? m_network->primaryRPCUrl : QString();
    return flows::awaitReceipt(rpcUrl, std::move(hash), this);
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
    if (!wallet || !service || !m_stakeToken || !m_network || !m_selectedPlan || !m_isAmountValid || !m_canStake)
        co_return;
    Log::write(kProgramLog + QStringLiteral("Staking Start"));
    // What the form shows now is what is approved and staked.
    QString amount = m_amountText.trimmed();
    int planIndex = *m_selectedPlan;
    QString token = m_stakeToken->tokenContract;
    Big allowance = Big::zero();
    try {
        allowance = co_await service->getApproveValue(wallet->walletAddress, token);
        Log::write(kProgramLog + QStringLiteral("Approved Amount == ") + allowance.toString());
    } catch (const std::exception &e) {
        Log::write(kProgramLog + QStringLiteral("Approved Amount Error == ") + errorText(e));
    }
    if (!alive)
        co_return;
    if (!allowance.lt(stake_rules::amountOf(amount))) {
        co_await onDepositDetailBS(amount, planIndex);
        co_return;
    }
    const bool approved = co_await confirmWrite(
        QStringLiteral("Approve for Stake"),
        QStringLiteral("Are you sure you want to invest in staking? Before staking, we need approval for this process, "
                       "and you will need some funds for gas fees."),
        QStringLiteral("Cancel"), QStringLiteral("Approve"));
    if (!alive || !approved)
        co_return;
    QPointer<ui::OverlayEntry> loading = loadingUtils.showLoadingDialog();
    flows::Write write = [service, token](QString key, BigInt) { return service->getApproval(key, token); };
    const flows::WriteAnswer answer = co_await flows::signAndWrite(*wallet, *m_network, std::move(write));
    if (!alive)
        co_return;
    Log::write(kProgramLog + QStringLiteral("Approval Hash = ") + answer.result);
    if (!isTransactionHash(answer.result)) {
        closeLoading(loading);
        reportFailure(answer.result);
        co_return;
    }
    // The stake spends what the approval allows: it waits for its receipt.
    const eth::ReceiptOutcome outcome = co_await checkTrxStatus(answer.result);
    if (!alive)
        co_return;
    closeLoading(loading);
    if (outcome == eth::ReceiptOutcome::Success)
        co_await onDepositDetailBS(amount, planIndex);
    else if (outcome == eth::ReceiptOutcome::Failed)
        reportFailure(QStringLiteral("Failed to Approval"));
    else if (outcome == eth::ReceiptOutcome::StillPending)
        BrevaneToast::show(m_stakeContext, flows::stillPendingText(answer.result));
}

QCoro::Task<void> StakeController::onDepositDetailBS(QString amount, int planIndex)
{
    auto alive = guard();
    const std::optional<Wallet> wallet = currentWallet();
    std::shared_ptr<StakeService> service = m_stakeService;
    if (!wallet || !service || !m_network || !m_stakeToken)
        co_return;
    QString address = wallet->walletAddress;
    std::function<QCoro::Task<double>()> estimate = [service, amount, planIndex, address]() -> QCoro::Task<double> {
        return [](std::shared_ptr<StakeService> s, QString a, int p, QString from) -> QCoro::Task<double> {
            const Big fee = co_await s->stakeFee(a, p, from);
            co_return fee.toNumber();
        }(service, amount, planIndex, address);
    };
    const std::optional<double> fee = co_await flows::estimateFee(std::move(estimate), flows::FeeFailure::Refuse,
                                                                  m_stakeContext);
    if (!alive || !fee)
        co_return;
    const Chain chain = *m_network;
    const QString ticker = m_stakeToken->tokenTicker;
    QPointer<QWidget> context = m_stakeContext;
    auto open = [this, context, amount, fee, address, chain, ticker](std::function<void()> confirm) {
        return sendConfirmationBS(context, amount, doubleText(*fee), address, std::move(confirm), chain.chainTicker,
                                  m_stakeService ? m_stakeService->address().toHex() : QString(), ticker, false);
    };
    const bool authorised = co_await flows::confirmWithPin(std::move(open), context);
    if (!alive || !authorised)
        co_return;

    QPointer<ui::OverlayEntry> loading = loadingUtils.showLoadingDialog();
    flows::Write write = [service, amount, planIndex](QString key, BigInt) {
        return service->stakeNow(amount, planIndex, key);
    };
    const flows::WriteAnswer answer = co_await flows::signAndWrite(*wallet, chain, std::move(write));
    if (!alive)
        co_return;
    Log::write(kProgramLog + QStringLiteral("Main Stake hash = ") + answer.result);
    if (!isTransactionHash(answer.result)) {
        closeLoading(loading);
        reportFailure(answer.result);
        co_return;
    }
    const eth::ReceiptOutcome outcome = co_await checkTrxStatus(answer.result);
    if (!alive)
        co_return;
    m_amountText.clear();
    onAmountChange(QString());
    closeLoading(loading);
    if (outcome == eth::ReceiptOutcome::Success) {
        TrxCompleteOptions options;
        options.blockExplorerUrl = chain.blockExplorerUrl;
        onTrxCompleteDialog(kStakePlaced, answer.result, options);
        async::startDetached(getStakes(true), QStringLiteral("Stake List"));
    } else if (outcome == eth::ReceiptOutcome::Failed) {
        reportFailure(QStringLiteral("Failed to stake"));
    } else if (outcome == eth::ReceiptOutcome::StillPending) {
        BrevaneToast::show(m_stakeContext, flows::stillPendingText(answer.result));
    }
}

// ---- native staking ----

QCoro::Task<void> StakeController::onStakeConfirmationBS()
{
    auto alive = guard();
    const std::optional<Wallet> wallet = currentWallet();
    std::shared_ptr<StakingService> service = m_stakingService;
    if (!wallet || !service || !m_network || !stake_rules::canStakeNative(m_coinBalance, m_nativeStakeAmount))
        co_return;
    // The amount the dialog shows is the amount paid: the write refuses when
    // the contract's amount changed meanwhile.
    Big amount = m_nativeStakeAmount;
    QString address = wallet->walletAddress;
    std::function<QCoro::Task<double>()> estimate = [service, address]() -> QCoro::Task<double> {
        return [](std::shared_ptr<StakingService> s, QString from) -> QCoro::Task<double> {
            const Big fee = co_await s->stakeFee(from);
            co_return fee.toNumber();
        }(service, address);
    };
    const std::optional<double> fee = co_await flows::estimateFee(std::move(estimate), flows::FeeFailure::Refuse,
                                                                  m_stakeContext);
    if (!alive || !fee)
        co_return;
    const Chain chain = *m_network;
    QPointer<QWidget> context = m_stakeContext;
    const QString amountText = amount.toStringAsFixed(2);
    const QString contract = service->address().toHex();
    auto open = [this, context, amountText, fee, address, chain, contract](std::function<void()> confirm) {
        return sendConfirmationBS(context, amountText, doubleText(*fee), address, std::move(confirm), chain.chainTicker,
                                  contract, chain.chainTicker, true);
    };
    const bool authorised = co_await flows::confirmWithPin(std::move(open), context);
    if (!alive || !authorised)
        co_return;

    QPointer<ui::OverlayEntry> loading = loadingUtils.showLoadingDialog();
    flows::Write write = [service, amount](QString key, BigInt) { return service->stake(key, amount); };
    const flows::WriteAnswer answer = co_await flows::signAndWrite(*wallet, chain, std::move(write));
    if (!alive)
        co_return;
    Log::write(kProgramLog + QStringLiteral("Main Stake hash = ") + answer.result);
    co_await getStakes(false);
    if (!alive)
        co_return;
    async::startDetached(getDetails(), QStringLiteral("Stake Details"));
    if (!isTransactionHash(answer.result)) {
        closeLoading(loading);
        reportFailure(answer.result);
        co_return;
    }
    const eth::ReceiptOutcome outcome = co_await checkTrxStatus(answer.result);
    if (!alive)
        co_return;
    closeLoading(loading);
    if (outcome == eth::ReceiptOutcome::Success) {
        TrxCompleteOptions options;
        options.blockExplorerUrl = chain.blockExplorerUrl;
        options.canPop = false;
        options.onBack = [self = QPointer<StakeController>(this)] {
            d.hide();
            if (!self)
                return;
            async::startDetached(self->getStakes(false), QStringLiteral("Stake List"));
            async::startDetached(self->getDetails(), QStringLiteral("Stake Details"));
        };
        onTrxCompleteDialog(kStakePlaced, answer.result, options);
    } else if (outcome == eth::ReceiptOutcome::Failed) {
        reportFailure(QStringLiteral("Failed to stake"));
    } else if (outcome == eth::ReceiptOutcome::StillPending) {
        BrevaneToast::show(m_stakeContext, flows::stillPendingText(answer.result));
    }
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
    if (!wallet || !service || !m_network || position < 0 || position >= m_programStakes.size())
        co_return;
    // The contract's own index of the stake, never a position in the list.
    const int index = m_programStakes.at(position).index;
    QString address = wallet->walletAddress;
    QPointer<ui::OverlayEntry> loading = loadingUtils.showLoadingDialog();
    Big fee = Big::zero();
    QString failure;
    try {
        if (full) {
            fee = co_await service->claimFee(index, address);
            Log::write(kProgramLog + QStringLiteral("Fee == ") + fee.toStringAsFixed(18));
        } else {
            fee = co_await service->monthlyClaimFee(index, address);
        }
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!alive)
        co_return;
    closeLoading(loading);
    if (!failure.isEmpty()) {
        reportFailure(failure);
        Log::write(kProgramLog
                   + (full ? QStringLiteral("totally claim staking reward error ")
                           : QStringLiteral("monthly claim staking reward error "))
                   + failure);
        co_return;
    }
    const Chain chain = *m_network;
    const bool authorised = co_await confirmWrite(QStringLiteral("Claim Stake Reward"),
                                                  QStringLiteral("You must have ") + ToFixedAuto::toFixedAuto(fee)
                                                      + QLatin1Char(' ') + chain.chainTicker
                                                      + QStringLiteral(" in your wallet to claim staking reward."),
                                                  QStringLiteral("Cancel"), QStringLiteral("Claim"));
    if (!alive || !authorised)
        co_return;
    loading = loadingUtils.showLoadingDialog();
    flows::Write write = [service, index, full](QString key, BigInt) {
        return full ? service->claim(index, key) : service->monthlyClaim(index, key);
    };
    const flows::WriteAnswer answer = co_await flows::signAndWrite(*wallet, chain, std::move(write));
    if (!alive)
        co_return;
    Log::write(kProgramLog + (full ? QStringLiteral("Claim hash = ") : QStringLiteral("Monthly Claim hash = "))
               + answer.result);
    if (!isTransactionHash(answer.result)) {
        async::startDetached(getStakes(true), QStringLiteral("Stake List"));
        reportFailure(answer.result);
        closeLoading(loading);
        co_return;
    }
    const eth::ReceiptOutcome outcome = co_await checkTrxStatus(answer.result);
    if (!alive)
        co_return;
    async::startDetached(getStakes(true), QStringLiteral("Stake List"));
    closeLoading(loading);
    if (outcome == eth::ReceiptOutcome::Success) {
        TrxCompleteOptions options;
        options.blockExplorerUrl = chain.blockExplorerUrl;
        onTrxCompleteDialog(kClaimed, answer.result, options);
    } else if (outcome == eth::ReceiptOutcome::Failed) {
        reportFailure(QStringLiteral("Claim Failed"));
    } else if (outcome == eth::ReceiptOutcome::StillPending) {
        BrevaneToast::show(m_stakeContext, flows::stillPendingText(answer.result));
    }
}

QCoro::Task<void> StakeController::withdrawStake(qint64 stakeId)
{
    auto alive = guard();
    const std::optional<Wallet> wallet = currentWallet();
    std::shared_ptr<StakingService> service = m_stakingService;
    if (!wallet || !service || !m_network)
        co_return;
    QString address = wallet->walletAddress;
    QPointer<ui::OverlayEntry> loading = loadingUtils.showLoadingDialog();
    Big fee = Big::zero();
    QString failure;
    try {
        fee = co_await service->withdrawFee(stakeId, address);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!alive)
        co_return;
    closeLoading(loading);
    if (!failure.isEmpty()) {
        reportFailure(failure);
        co_return;
    }
    const Chain chain = *m_network;
    const bool authorised = co_await confirmWrite(QStringLiteral("Cancel Stake"),
                                                  QStringLiteral("You must have ") + ToFixedAuto::toFixedAuto(fee)
                                                      + QLatin1Char(' ') + chain.chainTicker
                                                      + QStringLiteral(" in your wallet to cancel stake."),
                                                  QStringLiteral("No"), QStringLiteral("Yes"));
    if (!alive || !authorised)
        co_return;
    loading = loadingUtils.showLoadingDialog();
    flows::Write write = [service, stakeId](QString key, BigInt) { return service->withdraw(stakeId, key); };
    const flows::WriteAnswer answer = co_await flows::signAndWrite(*wallet, chain, std::move(write));
    if (!alive)
        co_return;
    if (!isTransactionHash(answer.result)) {
        co_await getStakes(false);
        if (!alive)
            co_return;
        reportFailure(answer.result);
        closeLoading(loading);
        co_return;
    }
    const eth::ReceiptOutcome outcome = co_await checkTrxStatus(answer.result);
    if (!alive)
        co_return;
    co_await getStakes(false);
    if (!alive)
        co_return;
    closeLoading(loading);
    if (outcome == eth::ReceiptOutcome::Success) {
        TrxCompleteOptions options;
        options.blockExplorerUrl = chain.blockExplorerUrl;
        options.canPop = false;
        options.content = QStringLiteral("Your Stake ") + QString::number(stakeId)
                          + QStringLiteral(" has been successfully canceled and balance has been deposit to your wallet "
                                           "address. \n\n Click on \"View on Blockchain Explorer\" button to see "
                                           "transaction on Blockchain Explorer.");
        options.onBack = [self = QPointer<StakeController>(this)] {
            d.hide();
            if (!self)
                return;
            async::startDetached(self->getStakes(false), QStringLiteral("Stake List"));
            async::startDetached(self->getDetails(), QStringLiteral("Stake Details"));
        };
        onTrxCompleteDialog(kCancelled, answer.result, options);
    } else if (outcome == eth::ReceiptOutcome::Failed) {
        reportFailure(QStringLiteral("Cancel stake failed"));
    } else if (outcome == eth::ReceiptOutcome::StillPending) {
        BrevaneToast::show(m_stakeContext, flows::stillPendingText(answer.result));
    }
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

// The programme form of StakeController: the amount, MAX, the plan, the
// calculator and the stake check a pause after the last change.
#include "app/modules/convert/stake/StakeController.h"

#include "core/common/Async.h"
#include "core/common/Log.h"
#include "ui/dialogs/D.h"

std::optional<PlanModel> StakeController::selectedPlan() const
{
    if (!m_selectedPlan || *m_selectedPlan < 0 || *m_selectedPlan >= m_plans.size())
        return std::nullopt;
    return m_plans.at(*m_selectedPlan);
}

double StakeController::calculatePercentage() const
{
    return stake_rules::bonusPercentage(m_amountText, selectedPlan());
}

// An edit of the amount or plan recomputes the form and restarts the check,
// and asks the form to redraw once.
void StakeController::onAmountChange(const QString &text)
{
    m_amountText = text;
    m_isAmountValid = stake_rules::isAmountValid(text, m_tokenBalance);
    m_calculation = stake_rules::calculate(m_amountText, selectedPlan());
    restartStakeCheck();
    update();
}

void StakeController::onMaxTap()
{
    onAmountChange(stake_rules::maxText(m_tokenBalance));
}

void StakeController::onPlanChange(int planIndex)
{
    if (planIndex < 0 || planIndex >= m_plans.size())
        return;
    m_selectedPlan = planIndex;
    m_calculation = stake_rules::calculate(m_amountText, selectedPlan());
    restartStakeCheck();
    update();
}

void StakeController::restartStakeCheck()
{
    // A new form state: the answer of any earlier check no longer counts.
    ++m_formGeneration;
    m_checkTimer.stop();
    m_canStake = false;
    m_isCheckingStake = true;
    m_checkTimer.start(checkDelay());
}

void StakeController::fireStakeCheckNow()
{
    if (!m_checkTimer.isActive())
        return;
    m_checkTimer.stop();
    async::startDetached(runStakeCheck(m_formGeneration), QStringLiteral("Stake Check"));
}

QCoro::Task<void> StakeController::runStakeCheck(quint64 formGeneration)
{
    auto alive = guard();
    if (formGeneration != m_formGeneration)
        co_return;
    const quint64 walletGeneration = m_walletGeneration;
    std::shared_ptr<StakeService> service = m_stakeService;
    if (m_selectedPlan && m_isAmountValid && service) {
        const bool answer = co_await service->canStake(m_amountText, *m_selectedPlan);
        if (!alive || formGeneration != m_formGeneration || walletGeneration != m_walletGeneration)
            co_return; // asked for an earlier amount, plan or wallet
        m_canStake = answer;
        if (!answer)
            stakeAlertDialog();
        Log::write(QStringLiteral("STAKE_PROGRAM :: Can Stake = ")
                   + (answer ? QStringLiteral("true") : QStringLiteral("false")));
    }
    m_isCheckingStake = false;
    update();
}

void StakeController::stakeAlertDialog()
{
    d.show(
        QString(), stake_rules::kStakeNotAvailable, QString(), [] { d.hide(); }, QStringLiteral("Ok"),
        D::Options{.isWarning = true});
}

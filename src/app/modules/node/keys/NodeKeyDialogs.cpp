// The plan dialog and the two stepper dialogs around the step pages, and
// what closing a stepper dialog resets.
#include <QTimer>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/keys/KeyDialog.h"
#include "app/modules/node/keys/NodeKeys.h"
#include "app/modules/node/keys/PlanDialog.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "store/DBController.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/overlay/OverlayHost.h"

void NodeKeys::selectPlanDialog()
{
    State &s = m_state[int(Flow::Buy)];
    if (s.prices.isEmpty() || m_planDialog || m_keyDialog[int(Flow::Buy)])
        return;
    choosePlan(0);
    m_planDialog = m_node->openDialog(new PlanDialog(m_node));
    update();
}

void NodeKeys::choosePlan(int index)
{
    State &s = m_state[int(Flow::Buy)];
    if (index < 0 || index >= s.prices.size())
        return;
    const node_keys::Plan &plan = s.prices.at(index);
    s.keyType = plan.name;
    s.planStock = plan.fields.value(QStringLiteral("stock"), QStringLiteral("0")).toString();
    s.planPrice = node_keys::priceOf(&plan);
    update();
    onTransferInit(Flow::Buy);
}

QCoro::Task<void> NodeKeys::selectPlan()
{
    auto alive = m_node->guard();
    State &s = m_state[int(Flow::Buy)];
    if (node_keys::stockOf(s.planStock) < 1 || !node_keys::priceOf(node_keys::planNamed(s.prices, s.keyType)))
        co_return;
    if (m_planDialog)
        m_planDialog->close();
    QPointer<ui::OverlayEntry> loading = loadingUtils.showLoadingDialog();
    std::optional<Wallet> first;
    try {
        if (m_node->dbController())
            first = co_await m_node->dbController()->getFirstWallet();
    } catch (const std::exception &error) {
        Log::write(QStringLiteral("BUY_KEY :: Select Wallet Error == ") + errorText(error));
    }
    if (loading)
        loading->close();
    if (!alive)
        co_return;
    if (first) {
        if (!s.payWallet || s.payWallet->walletAddress != first->walletAddress)
            s.payWalletBalance.reset(); // another wallet's balance is not this one's
        s.payWallet = first;
    }
    // The chosen plan's price as the newest update left it.
    s.planPrice = node_keys::priceOf(node_keys::planNamed(s.prices, s.keyType));
    onTransferInit(Flow::Buy);
    openKeyDialog(Flow::Buy);
    update();
}

void NodeKeys::openKeyDialog(Flow flow)
{
    const int f = int(flow);
    if (m_keyDialog[f])
        return;
    // The generation changed as the last dialog closed: what this opening
    // asks for from here, and since that close, is this opening's.
    State &s = m_state[f];
    s.transferStatus = 0;
    s.onSecondStep = false;
    s.pendingNote.clear();
    s.waitingFor.clear();
    if (flow == Flow::Renew)
        onTransferInit(flow);
    m_keyDialog[f] = m_node->openDialog(new KeyDialog(m_node, flow));
    QPointer<NodeController> node(m_node);
    if (m_keyDialog[f])
        connect(m_keyDialog[f], &ui::OverlayEntry::closed, this, [this, node, flow] {
            if (node && !node->isClosed())
                onKeyDialogClosed(flow);
        });
    // Once it is open (before it is drawn): a payment whose end is known at
    // once may close it already.
    (void)followPendingTopUp(flow); // none: the step starts idle
    update();
}

void NodeKeys::onKeyDialogClosed(Flow flow)
{
    const int f = int(flow);
    m_keyDialog[f] = nullptr; // closed now, whenever its layer goes
    ++m_generation[f];
    delete m_timer[f];
    m_timer[f] = nullptr;
    if (m_chooser[f])
        m_chooser[f]->close();
    delete m_waiting[f].data(); // no step waits for its top-up now
    m_state[f] = State();
    if (flow == Flow::Buy) {
        m_appliedReferCode.clear();
        m_node->rewards()->clearReferral();
        m_node->rewards()->onPassActivateWalletChange(NodeRewards::Flow::Buy, QString());
    }
    update();
}

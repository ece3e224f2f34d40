// The node wallet's activation, which the buy and renew flows check first.
#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/ServiceWait.h"
#include "app/modules/node/rewards/ActivateWalletDialog.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "app/routing/Navigator.h"
#include "core/common/Async.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"

// Holds back a purchase or a renewal until the node service reports the selected node wallet as
// activated, and asks for the wallet's password when it is not. checkActivation either runs the
// caller's continuation or parks it in the flow's slot and opens that flow's dialog. A submitted
// password goes to onActivateWallet, which after a success runs the check again with the parked
// continuation. The form, the dialog and the continuation are each indexed by Flow, so buying and
// renewing do not disturb each other.
QCoro::Task<void> NodeRewards::checkWalletIsActivate(std::function<void()> goOn)
{
    co_await checkActivation(Flow::Buy, std::move(goOn));
}

QCoro::Task<void> NodeRewards::checkWalletIsActivateRenew(std::function<void()> goOn)
{
    co_await checkActivation(Flow::Renew, std::move(goOn));
}

QCoro::Task<void> NodeRewards::checkActivation(Flow flow, std::function<void()> goOn)
{
    // The controller is this object's QObject parent, so its guard also tells whether the members
    // may still be touched after the co_await.
    auto alive = m_node->guard();
    const QString body = node_api::body({{QStringLiteral("walletID"), selectedWalletId()}});
    node_wait::Ask ask{node_api::Request::CheckActivation, body,
                       node_wait::readLabel(QStringLiteral("Checking the node wallet's activation."),
                                            QStringLiteral("The node wallet's activation"))};
    const std::optional<Result> result = co_await node_wait::read(m_node, context(), m_api, std::move(ask));
    if (!alive || !result)
        co_return; // told, or left: the flow stops here
    if (!result->status) {
        BrevaneToast::showError(context(), result->message);
        // No dialog is open now: this leaves the node screen.
        if (Navigator *navigator = Navigator::instance())
            navigator->back();
        co_return;
    }
    if (node_rewards::notActivated(result->data.toVariant())) {
        // Parked before the dialog is asked for: if this flow's dialog is open already, no second
        // one opens, but the newest continuation is the one that goes on.
        m_activationGoOn[int(flow)] = std::move(goOn);
        activateWalletDialog(flow);
        co_return;
    }
    if (goOn)
        goOn();
}

void NodeRewards::activateWalletDialog(Flow flow)
{
    const int i = int(flow);
    if (m_activationDialog[i])
        return;
    // Closing resets the form but leaves m_activationGoOn alone, because onActivateWallet closes
    // the dialog first and takes the continuation afterwards.
    m_activationDialog[i] = open(new ActivateWalletDialog(m_node, flow), [this, i] {
        m_activation[i] = {};
        update();
    });
}

void NodeRewards::onPassActivateWalletChange(Flow flow, const QString &text)
{
    m_activation[int(flow)].onPasswordChange(text);
    update();
}

QCoro::Task<void> NodeRewards::onPassActivateWalletPaste(Flow flow)
{
    auto alive = m_node->guard();
    const QString text = co_await ui::CUtil::pasteValue();
    // The dialog may have closed during the clipboard read; its form is reset by then, and late
    // text would show up in the next opening.
    if (alive && m_activationDialog[int(flow)])
        onPassActivateWalletChange(flow, text);
}

void NodeRewards::submitActivation(Flow flow)
{
    if (!m_activation[int(flow)].valid)
        return;
    // The coroutine takes its own copy of the password, since closing the dialog resets the form
    // while the request is under way.
    async::startDetached(onActivateWallet(flow, m_activation[int(flow)].password),
                         kNodeLogTag + QStringLiteral("activate wallet"));
}

QCoro::Task<void> NodeRewards::onActivateWallet(Flow flow, QString password)
{
    auto alive = m_node->guard();
    const int i = int(flow);
    const QString body = node_api::body(
        {{QStringLiteral("walletID"), selectedWalletId()}, {QStringLiteral("password"), password}});
    node_wait::Ask ask{node_api::Request::ApplyActivation, body,
                       node_wait::writeLabel(QStringLiteral("Activating the node wallet."),
                                             QStringLiteral("The node wallet could not be activated."))};
    const node_wait::Written activated = co_await node_wait::write(m_node, context(), m_api, std::move(ask));
    if (!alive || !activated.answer)
        co_return; // told
    const Result &result = *activated.answer;
    if (result.status) {
        if (m_activationDialog[i])
            m_activationDialog[i]->close();
        if (activated.left) {
            // The wait was left: the activation is told, and the purchase goes on when asked again.
            BrevaneToast::show(context(), QStringLiteral("The node wallet is activated."));
        } else {
            // The service is asked once more instead of running the continuation here. If it still
            // reports the wallet as not activated, checkActivation parks this copy again.
            const auto goOn = m_activationGoOn[i];
            async::startDetached(checkActivation(flow, goOn), kNodeLogTag + QStringLiteral("activation check"));
        }
    } else if (m_activationDialog[i]) {
        // A refusal belongs beside the password field while the dialog is open; once it is closed,
        // the toast is the place left to tell it.
        m_activation[i].error = result.message;
    } else {
        BrevaneToast::showError(context(), result.message);
    }
    update();
}

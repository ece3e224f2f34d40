// The node information dialog: the selected node wallet's live node data,
// asked for by its licence key alone (no sign-in header).
#include <QPointer>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/ServiceWait.h"
#include "app/modules/node/info/NodeInfoDialog.h"
#include "app/modules/node/wallets/NodeWalletRules.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"

namespace {

// Built outside the coroutine: GCC 12 cannot take a braced list of temporaries in one.
QString licenceBody(const QString &licenceKey)
{
    return node_api::body({{QStringLiteral("licenceKey"), licenceKey}});
}

} // namespace

QCoro::Task<void> NodeController::getNodeInfo()
{
    auto alive = guard();
    const QVariantMap *selected = selectedNodeWallet();
    if (!selected)
        co_return;
    const QString licenceKey = node_wallets::textOf(*selected, node_wallets::kNodeKey);
    node_wait::Ask ask{
        node_api::Request::GetNodeData, licenceBody(licenceKey),
        node_wait::readLabel(QStringLiteral("Reading the node's information."), QStringLiteral("The node's information"))};
    const std::optional<Result> result = co_await node_wait::read(this, m_context, m_api, std::move(ask));
    if (!alive || !result)
        co_return; // told, or left
    if (result->status)
        nodeInfoDialog(result->data.toObject());
    else
        BrevaneToast::showError(m_context, result->message);
    update();
}

ui::OverlayEntry *NodeController::nodeInfoDialog(const QJsonObject &data)
{
    // Only its close icon closes it.
    return openDialog(new node_info::NodeInfoDialog(node_info::infoRows(data)));
}

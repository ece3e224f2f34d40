#pragma once
// The right pane of the node screen: the claim history of the selected node
// wallet. Until the history is built it is a titled pane that says so; the
// history's view takes its place here (it follows
// NodeController::claimHistoryReload).
#include <QWidget>

class NodeController;

namespace node_panes {

QWidget *claimHistoryPane(NodeController *controller, QWidget *parent);

} // namespace node_panes

#pragma once
#include "app/modules/node/NodeController.h"
#include "app/routing/ControllerRegistry.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the screen of "/node" is built: draws the
// controller's state and forwards input to it.
class NodeView : public PlaceholderPage
{
    Q_OBJECT
public:
    NodeView() : PlaceholderPage(QStringLiteral("Node")), m_controller(findController<NodeController>()) {}
    NodeController *controller() const { return m_controller; }

private:
    NodeController *m_controller;
};

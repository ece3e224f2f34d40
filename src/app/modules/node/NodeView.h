#pragma once
#include "app/modules/node/NodeController.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the screen of "/node" is built.
class NodeView : public PlaceholderView<NodeController>
{
public:
    NodeView() : PlaceholderView(QStringLiteral("Node")) {}
};

#pragma once
#include "app/modules/convert/bridge/BridgeController.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the bridge tab of "/convert" is built.
class BridgeView : public PlaceholderView<BridgeController>
{
public:
    BridgeView() : PlaceholderView(QStringLiteral("Bridge")) {}
};

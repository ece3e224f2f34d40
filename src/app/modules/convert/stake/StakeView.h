#pragma once
#include "app/modules/convert/stake/StakeController.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the stake tab of "/convert" is built.
class StakeView : public PlaceholderView<StakeController>
{
public:
    StakeView() : PlaceholderView(QStringLiteral("Stake")) {}
};

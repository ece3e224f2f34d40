#pragma once
#include "app/base/CustomController.h"

// Placeholder until the bridge tab of "/convert" is built: its state and logic go here.
class BridgeController : public CustomController
{
    Q_OBJECT
};

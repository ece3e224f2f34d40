#pragma once
#include "app/base/CustomController.h"

// Placeholder until the swap tab of "/convert" is built: its state and logic go here.
class SwapController : public CustomController
{
    Q_OBJECT
};

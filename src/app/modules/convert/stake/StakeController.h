#pragma once
#include "app/base/CustomController.h"

// Placeholder until the stake tab of "/convert" is built: its state and logic go here.
class StakeController : public CustomController
{
    Q_OBJECT
};

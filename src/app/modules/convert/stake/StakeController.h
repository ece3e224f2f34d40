#pragma once
#include "app/base/CustomController.h"

// Placeholder until the screen of "/convert" is built: state and logic go here.
class StakeController : public CustomController
{
    Q_OBJECT
};

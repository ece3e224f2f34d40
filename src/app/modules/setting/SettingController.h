#pragma once
#include "app/base/CustomController.h"

// Placeholder until the screen of "/setting" is built: state and logic go here.
class SettingController : public CustomController
{
    Q_OBJECT
};

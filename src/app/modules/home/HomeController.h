#pragma once
#include "app/base/CustomController.h"

// Placeholder until the screen of "/home" is built: state and logic go here.
class HomeController : public CustomController
{
    Q_OBJECT
};

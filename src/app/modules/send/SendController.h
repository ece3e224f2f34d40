#pragma once
#include "app/base/CustomController.h"

// Placeholder until the screen of "/send" is built: state and logic go here.
class SendController : public CustomController
{
    Q_OBJECT
};

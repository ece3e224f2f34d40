#pragma once
#include "app/base/CustomController.h"

// Placeholder until the screen of "/import-token" is built: state and logic go here.
class ImportTokenController : public CustomController
{
    Q_OBJECT
};

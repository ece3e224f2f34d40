#pragma once
#include "app/base/CustomController.h"

// Placeholder until the screen of "/node" is built: state and logic go here.
class NodeController : public CustomController
{
    Q_OBJECT
};

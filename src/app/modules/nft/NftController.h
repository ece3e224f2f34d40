#pragma once
#include "app/base/CustomController.h"

// Placeholder until the screen of "/nft" is built: state and logic go here.
class NftController : public CustomController
{
    Q_OBJECT
};

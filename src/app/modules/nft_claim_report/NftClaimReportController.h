#pragma once
#include "app/base/CustomController.h"

// Placeholder until the screen of "/nft-claim-report" is built: state and logic go here.
class NftClaimReportController : public CustomController
{
    Q_OBJECT
};

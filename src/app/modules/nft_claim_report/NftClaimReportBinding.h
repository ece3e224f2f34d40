#pragma once
#include "app/modules/nft_claim_report/NftClaimReportController.h"
#include "app/routing/ControllerRegistry.h"

// Registers the controllers of "/nft-claim-report", each built on first lookup.
struct NftClaimReportBinding
{
    static void dependencies(BindingScope &scope) { scope.lazyPut<NftClaimReportController>(); }
};

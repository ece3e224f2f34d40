#pragma once
#include "app/modules/nft_claim_report/NftClaimReportController.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the screen of "/nft-claim-report" is built.
class NftClaimReportView : public PlaceholderView<NftClaimReportController>
{
public:
    NftClaimReportView() : PlaceholderView(QStringLiteral("NFT Claim Report")) {}
};

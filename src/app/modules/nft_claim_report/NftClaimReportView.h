#pragma once
#include "app/modules/nft_claim_report/NftClaimReportController.h"
#include "app/routing/ControllerRegistry.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the screen of "/nft-claim-report" is built: draws the
// controller's state and forwards input to it.
class NftClaimReportView : public PlaceholderPage
{
    Q_OBJECT
public:
    NftClaimReportView() : PlaceholderPage(QStringLiteral("NFT Claim Report")), m_controller(findController<NftClaimReportController>()) {}
    NftClaimReportController *controller() const { return m_controller; }

private:
    NftClaimReportController *m_controller;
};

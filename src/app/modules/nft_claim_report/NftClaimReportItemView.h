#pragma once
// One month of the claim report: the month's name, its two rewards
// ("<BRV> BRV & <BRVN> BRVN") and the "Claim" button, or "Claimed" (disabled)
// once the month is claimed.
#include <QWidget>

#include <functional>

#include "app/modules/nft_claim_report/NftClaimReportRows.h"

class QPushButton;

class NftClaimReportItemView : public QWidget
{
    Q_OBJECT
public:
    NftClaimReportItemView(const claim_report_rows::MonthRow &row, std::function<void()> onClaim, QWidget *parent = nullptr);

    QPushButton *claimButton() const { return m_claim; }

private:
    QPushButton *m_claim = nullptr;
};

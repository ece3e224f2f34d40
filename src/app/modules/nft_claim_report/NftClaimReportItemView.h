#pragma once
// One month of the claim report: the month's name, its two rewards
// ("<BRV> BRV & <BRVN> BRVN") and the "Claim" button, or "Claimed" (disabled)
// once the month is claimed. "Claim" is off too while a claim of the NFT is
// followed (setHeld).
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
    void setHeld(bool held);

private:
    QPushButton *m_claim = nullptr;
    bool m_claimable = false;
};

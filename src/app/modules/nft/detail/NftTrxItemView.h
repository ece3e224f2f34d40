#pragma once
// One row of the detail panel's Transactions tab: "Sr. No. <n>" and the
// day, the short hash under "Trx Hash" and the method under "Method Name".
// A tap opens the transaction on the explorer (only for a transaction hash).
#include "app/modules/nft/detail/NftDetailRows.h"
#include "ui/widgets/TapArea.h"

class NftTrxItemView : public ui::TapArea
{
    Q_OBJECT
public:
    NftTrxItemView(const nft_detail::TrxRow &row, std::function<void()> onTap, QWidget *parent = nullptr);
    const nft_detail::TrxRow &row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    nft_detail::TrxRow m_row;
};

#pragma once
// One transaction of the transaction pane: the direction arrow on a tinted
// disc, then the time (with the explorer link when the hash is one), the
// direction and ticker with the amount, and the status with the dollar
// value. An own pending native-coin send adds "Speed UP" and "Cancel", or
// the waiting dots once one of them is under way. A tap opens the detail.
#include <functional>

#include "app/modules/home/HomeRows.h"
#include "ui/widgets/TapArea.h"

class TransactionItem : public ui::TapArea
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> onTap;
        std::function<void()> onSpeedUp;
        std::function<void()> onCancel;
        std::function<void()> onExplorer;
    };

    TransactionItem(const home_rows::TransactionRow &row, Actions actions, QWidget *parent = nullptr);
    const home_rows::TransactionRow &row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    home_rows::TransactionRow m_row;
};

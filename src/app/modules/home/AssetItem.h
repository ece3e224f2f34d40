#pragma once
// One asset row of the asset pane: the coin icon, then the ticker with the
// selected wallet's balance, and the price with the balance's dollar value;
// values not known yet shimmer as "0.0000". A tap anywhere selects it.
#include "app/modules/home/HomeRows.h"
#include "ui/widgets/TapArea.h"

class AssetItem : public ui::TapArea
{
    Q_OBJECT
public:
    AssetItem(const home_rows::AssetRow &row, std::function<void()> onTap, QWidget *parent = nullptr);
    const home_rows::AssetRow &row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    home_rows::AssetRow m_row;
};

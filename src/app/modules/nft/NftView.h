#pragma once
// The page of "/nft": the header with the wallet's short address, the price
// strip with "Mint Now" (what it reads, or why it could not, under the
// price), the tabs Owned, For Sell and Store over their grids, and on the
// right the room of the detail panel.
#include <QWidget>

class NftController;
class NftDetailPanel;
class NftGrid;
class QLabel;
class QPushButton;
class QStackedLayout;
class QStackedWidget;
class QTabBar;
namespace ui {
class ReadNote;
}

class NftView : public QWidget
{
    Q_OBJECT
public:
    NftView();
    NftController *controller() const { return m_controller; }
    NftGrid *grid(int tab) const; // 1 Owned, 2 For Sell, 3 Store
    QTabBar *tabs() const { return m_tabs; }
    NftDetailPanel *detail() const { return m_detail; }
    // The price strip as read: "2.5 BRV"; "" while the placeholder shows.
    QString priceShown() const;

private:
    QWidget *buildPriceStrip(QWidget *parent);
    void refresh();

    NftController *m_controller;
    QStackedLayout *m_price = nullptr;
    QWidget *m_priceText = nullptr; // the amount and " BRV"
    QString m_shownPrice;
    QStackedLayout *m_stock = nullptr;
    QLabel *m_stockText = nullptr;
    ui::ReadNote *m_priceNote = nullptr; // the strip's reads, until price and stock are read
    QPushButton *m_mint = nullptr;
    QLabel *m_heldNote = nullptr; // a held mint is followed
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    NftGrid *m_grids[3] = {};
    NftDetailPanel *m_detail = nullptr;
};

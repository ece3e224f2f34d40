#pragma once
// The home screen ("/home"): three panes side by side and equally wide, the
// wallet pane, the asset pane and the transaction pane. Until a wallet is
// selected the other two show what to do first; until an asset is selected
// the transaction pane says to pick one. Everything is redrawn from
// HomeController whenever it redraws.
#include <QWidget>

class AssetView;
class HomeController;
class QStackedLayout;
class TransactionView;
class WalletView;

class HomeView : public QWidget
{
    Q_OBJECT
public:
    HomeView();

    HomeController *controller() const { return m_controller; }
    WalletView *walletView() const { return m_walletView; }
    AssetView *assetView() const { return m_assetView; }
    TransactionView *transactionView() const { return m_transactionView; }
    // The page each of the two right panes shows now.
    QWidget *middlePane() const;
    QWidget *rightPane() const;

private:
    void refresh();

    HomeController *m_controller;
    WalletView *m_walletView;
    AssetView *m_assetView;
    TransactionView *m_transactionView;
    QStackedLayout *m_middle;
    QStackedLayout *m_right;
    QWidget *m_rightNoWallet;
    QWidget *m_rightNoAsset;
};

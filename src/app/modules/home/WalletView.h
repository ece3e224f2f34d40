#pragma once
// The left pane of the home screen: the network picker, the wallet cards
// with the add-account card after them (scrolling), and the bar of the node,
// convert and settings shortcuts. Each card is bound to its wallet's key, so
// the controller reaches its disc; a card is made again only when its
// wallet's row changes, and a new total only updates its balance.
#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>

#include "app/modules/home/HomeController.h"
#include "ui/widgets/TapArea.h"

class QVBoxLayout;
namespace ui {
class DesktopWalletCard;
}
class WalletHeader;
class WalletCardItem;

class WalletView : public QWidget
{
    Q_OBJECT
public:
    explicit WalletView(HomeController *controller, QWidget *parent = nullptr);

    // The cards in list order.
    QList<WalletCardItem *> cards() const { return m_cards; }
    WalletHeader *header() const { return m_header; }

    void refresh();

private:
    void refreshHeader();
    void refreshCards();
    void discard(WalletCardItem *item);

    HomeController *m_controller;
    QVBoxLayout *m_headerSlot;
    WalletHeader *m_header = nullptr;
    std::optional<Chain> m_headerChain;
    QList<Chain> m_headerChains;
    QVBoxLayout *m_list;
    QWidget *m_addAccount;
    QList<WalletCardItem *> m_cards;
    QHash<const WalletCardKey *, WalletCardItem *> m_byKey;
};

// One wallet card of the list; a tap anywhere on it selects the wallet.
class WalletCardItem : public ui::TapArea
{
    Q_OBJECT
public:
    WalletCardItem(const Wallet &wallet, const QString &balance, QWidget *parent = nullptr);

    const Wallet &wallet() const { return m_wallet; }
    ui::DesktopWalletCard *card() const { return m_card; }
    const QString &balance() const { return m_balance; }
    void setBalance(const QString &balance);

private:
    Wallet m_wallet;
    QString m_balance;
    ui::DesktopWalletCard *m_card;
};

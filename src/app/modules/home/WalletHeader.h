#pragma once
// The bar over the wallet list: the title "Wallet" and, at its end, the
// selected network's name. With two or more networks the name is a button
// whose menu, opened under it, lists them; picking one calls `onSelect`.
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

#include "store/rows/Chain.h"

class QMenu;

class WalletHeader : public QWidget
{
    Q_OBJECT
public:
    WalletHeader(std::optional<Chain> chain, QList<Chain> chains, std::function<void(Chain)> onSelect,
                 QWidget *parent = nullptr);

    // The menu of networks; null with fewer than two.
    QMenu *menu() const { return m_menu; }
    // Opens the menu under the name (without a nested event loop).
    void openMenu();

private:
    QWidget *m_name = nullptr;
    QMenu *m_menu = nullptr;
};

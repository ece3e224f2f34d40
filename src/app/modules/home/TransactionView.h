#pragma once
// The right pane of the home screen: "Transactions", the selected wallet's
// balance and dollar value in the selected asset, the Receive, Send (and on
// the own network NFT) buttons, and that wallet's transactions in that asset
// (or "No Transactions"). Parts are made again only when what they show
// changed.
#include <QList>
#include <QWidget>

#include "app/modules/home/HomeRows.h"

class HomeController;
class QStackedLayout;
class QVBoxLayout;
class TransactionItem;

class TransactionView : public QWidget
{
    Q_OBJECT
public:
    explicit TransactionView(HomeController *controller, QWidget *parent = nullptr);

    QList<TransactionItem *> items() const { return m_items; }
    void refresh();

private:
    void refreshSummary();
    void refreshList();
    QString explorerBase() const;

    HomeController *m_controller;
    QVBoxLayout *m_summarySlot;
    QWidget *m_summary = nullptr;
    home_rows::BalanceHeader m_header;
    bool m_showsNft = false;
    QStackedLayout *m_listStack;
    QWidget *m_listContent;
    QVBoxLayout *m_list;
    QList<TransactionItem *> m_items;
    QList<home_rows::TransactionRow> m_rows;
    bool m_built = false;
};

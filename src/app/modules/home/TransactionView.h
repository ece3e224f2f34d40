#pragma once
// The right pane of the home screen: "Transactions", the selected wallet's
// balance and dollar value in the selected asset, the Receive, Send (and on
// the own network NFT) buttons, and that wallet's transactions in that asset
// (or "No Transactions"). The summary is made again only when what it shows
// changed; the list is a keyed model of rows (by row id) under a view that
// makes row widgets only for the rows in sight, so a delivery costs one pass
// over the rows and a widget for each changed row in sight.
#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "app/modules/home/HomeRows.h"
#include "ui/widgets/KeyedListModel.h"

class HomeController;
class QStackedLayout;
class QVBoxLayout;
class TransactionItem;
namespace ui {
class VisibleRowsView;
}

class TransactionView : public QWidget
{
    Q_OBJECT
public:
    explicit TransactionView(HomeController *controller, QWidget *parent = nullptr);

    using RowModel = ui::KeyedListModel<home_rows::TransactionRow, qint64>;

    // The row widgets in sight, top first.
    QList<TransactionItem *> items() const;
    // Every listed row, and the widget of one after scrolling it into sight.
    const RowModel &rows() const { return *m_model; }
    TransactionItem *showRow(int row) const;
    void refresh();

private:
    void refreshSummary();
    void refreshList();
    // Works out the whole list again, off the UI thread.
    QCoro::Task<void> rebuildRows();
    TransactionItem *makeItem(int row);

    HomeController *m_controller;
    QVBoxLayout *m_summarySlot;
    QWidget *m_summary = nullptr;
    home_rows::BalanceHeader m_header;
    bool m_showsNft = false;
    QStringList m_unread; // without a balance: its read's note and failure
    QStackedLayout *m_listStack;
    RowModel *m_model;
    ui::VisibleRowsView *m_list;
    // What every row was worked out with: rows are made again when it changes.
    struct RowContext
    {
        QString walletAddress;
        std::optional<AssetsModel> asset;
        QString explorerBase;
        bool operator==(const RowContext &) const = default;
    };
    std::optional<RowContext> m_context;
    quint64 m_revision = 0;
    // What the model's rows were worked out with.
    std::optional<RowContext> m_rowsContext;
    bool m_rebuilding = false;
};

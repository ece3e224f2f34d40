#pragma once
// The left pane of the node screen: the Active and Inactive counters, the
// total unclaimed BRVN, and the node wallets in a list that can be pulled to
// refresh (its rows are a keyed model by wallet id, merged off the UI thread
// when another list came and updated one by one as a wallet's values come
// in; a row's widget is made again only when it changed and is in sight). An empty list shows
// "Node Not Found"; a list not read yet (signed in) shows no counts and says
// it is being read, or that it could not be read.
#include <QCoroTask>
#include <QList>
#include <QWidget>

#include "app/modules/node/wallets/NodeWalletRows.h"
#include "ui/widgets/KeyedListModel.h"

class NodeController;
class QLabel;
class QStackedWidget;
namespace ui {
class BrevaneRefreshIndicator;
class NoData;
class VisibleRowsView;
} // namespace ui

namespace node_panes {

class NodeListItem;

class NodeListView : public QWidget
{
    Q_OBJECT
public:
    explicit NodeListView(NodeController *controller, QWidget *parent = nullptr);

    using RowModel = ui::KeyedListModel<node_rows::ListRow, QString>;

    QLabel *activeCount() const { return m_active; }
    QLabel *inactiveCount() const { return m_inactive; }
    // The total's text; "" while it shows its placeholder.
    QString totalText() const;
    bool showsEmpty() const;
    // What the empty list says.
    QString emptyText() const;
    const RowModel &rows() const { return *m_model; }
    QList<NodeListItem *> items() const;
    ui::BrevaneRefreshIndicator *refresher() const { return m_refresher; }
    // Counters and total; the rows when another list came.
    void refresh();

private:
    [[nodiscard]] QCoro::Task<void> takeRows(QList<node_rows::ListRow> rows);
    void showWallet(int index);
    NodeListItem *makeItem(int row);

    NodeController *m_controller;
    QLabel *m_active;
    QLabel *m_inactive;
    QStackedWidget *m_totalStack;
    QLabel *m_total;
    RowModel *m_model;
    QStackedWidget *m_listStack;
    ui::VisibleRowsView *m_list;
    ui::BrevaneRefreshIndicator *m_refresher;
    ui::NoData *m_noData;
    quint64 m_drawnRevision = ~0ULL;
    int m_merging = 0;             // lists on their way into the model
    QList<int> m_writtenMeanwhile; // wallets whose values came in then
};

} // namespace node_panes

#pragma once
// The node screen's right pane for the selected node wallet: the tabs
// "Claim History" (the paged list of its reward payments) and "Refer Report"
// (the notice and the nodes bought through the user's code, each with Claim;
// a keyed list that makes widgets for the rows in sight only, merged again
// only when the report's rows changed; a report that did not come says so).
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "app/modules/node/rewards/RewardRules.h"
#include "ui/widgets/KeyedListModel.h"

class NodeController;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;
namespace ui {
class NoData;
class VisibleRowsView;
} // namespace ui

// The paged claim history. Asks for the first page when it shows with no
// rows, and for the next one when scrolled to its end.
class PaginationListView : public QWidget
{
    Q_OBJECT
public:
    explicit PaginationListView(NodeController *controller, QWidget *parent = nullptr);

    // What shows: "firstLoading", "firstFailed", "empty", "rows",
    // "nextLoading", "nextFailed" or "end".
    QString state() const;
    QList<QWidget *> items() const;
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();
    // A new content for another generation of the list (another wallet, a refresh).
    void restart();
    void drawRows();
    void drawFooter();
    void askIfWanted(bool atEnd);

    QPointer<NodeController> m_controller;
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_rows = nullptr;   // one card per row
    QVBoxLayout *m_footer = nullptr; // the loading, empty or failed state under them
    QString m_state;
    quint64 m_drawnGeneration = ~0ULL;
    qsizetype m_drawnRows = 0;
    qsizetype m_drawnPrepended = 0;
};

class ClaimRewardView : public QWidget
{
    Q_OBJECT
public:
    explicit ClaimRewardView(NodeController *controller, QWidget *parent = nullptr);

    using ReferModel = ui::KeyedListModel<node_rewards::ReferRow, QString>;

    QTabBar *tabs() const { return m_tabs; }
    PaginationListView *history() const { return m_history; }
    // The refer report's page: its rows, its loading and empty states.
    QWidget *referPage() const { return m_referPage; }
    const ReferModel &referRows() const { return *m_referModel; }
    // The rows in sight ("referItem"), top first.
    QList<QWidget *> referItems() const;

private:
    void redrawRefer();
    void showReferPage();
    [[nodiscard]] QCoro::Task<void> showReferRows(QList<node_rewards::ReferRow> rows);
    QWidget *referItemAt(int row);

    QPointer<NodeController> m_controller;
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    PaginationListView *m_history;
    QWidget *m_referPage;
    QStackedWidget *m_referPages;
    ui::NoData *m_noRefer;
    ReferModel *m_referModel;
    ui::VisibleRowsView *m_referList;
    quint64 m_drawnRefer = ~0ULL;
};

#pragma once
// The node screen's right pane for the selected node wallet: the tabs
// "Claim History" (the paged list of its reward payments) and "Refer Report"
// (the notice and the nodes bought through the user's code, each with Claim).
#include <QPointer>
#include <QWidget>

class NodeController;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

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

    QTabBar *tabs() const { return m_tabs; }
    PaginationListView *history() const { return m_history; }
    // The refer report's rows ("referItem"), its loading and empty states.
    QWidget *referPage() const { return m_referPage; }

private:
    void redrawRefer();

    QPointer<NodeController> m_controller;
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    PaginationListView *m_history;
    QWidget *m_referPage;
    QVBoxLayout *m_referList;
    QString m_drawnRefer;
};

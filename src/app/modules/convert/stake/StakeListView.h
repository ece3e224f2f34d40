#pragma once
// The right column of the stake tab: the wallet's own stakes of the selected
// product. Native stakes are cards with "Reward History" and "Cancel Stake";
// programme stakes are panels, one open at a time, with their terms, rewards
// and claim button. A loading badge with its words while the stakes load,
// "No Stake Found" without any, and why they could not be read (with "Read
// again") when none were read.
//
// Each list is a keyed model of rows (by stake id) under a view that makes
// widgets only for the rows in sight. Rows are worked out off the UI thread
// when the controller's stakes change (stakesChanged), never on an edit of
// the form; a delivery merges by key, so only changed rows in sight are
// made again.
#include <QCoroTask>
#include <QWidget>

#include <optional>

#include "app/modules/convert/stake/StakeRows.h"
#include "ui/widgets/KeyedListModel.h"

class QStackedLayout;
class StakeController;
namespace ui {
class ReadNote;
class VisibleRowsView;
} // namespace ui

class StakeListView : public QWidget
{
    Q_OBJECT
public:
    explicit StakeListView(StakeController *controller, QWidget *parent = nullptr);

    using NativeModel = ui::KeyedListModel<stake_rows::NativeRow, qint64>;
    using ProgrammeModel = ui::KeyedListModel<stake_rows::ProgrammeRow, qint64>;

    const NativeModel &nativeRows() const { return *m_native; }
    const ProgrammeModel &programmeRows() const { return *m_programme; }
    // The widget of a row after scrolling it into sight; null for no row.
    QWidget *showNativeRow(int row) const;
    QWidget *showProgrammeRow(int row) const;
    // True while rows are worked out.
    bool isRebuilding() const { return m_rebuilding; }

    // Follows the controller's stakes; cheap when nothing it shows changed.
    void refresh();

private:
    // What every row was worked out with: rows are made again when it changes.
    struct RowContext
    {
        quint64 revision = 0;
        QString coinTicker;
        QString tokenTicker;
        bool operator==(const RowContext &) const = default;
    };
    RowContext context() const;
    QCoro::Task<void> rebuild(RowContext context);
    void showPage();
    void openPanel(int openIndex);
    QWidget *nativeCard(int row);
    QWidget *programmePanel(int row);

    StakeController *m_controller;
    QStackedLayout *m_stack = nullptr;
    NativeModel *m_native = nullptr;
    ProgrammeModel *m_programme = nullptr;
    ui::VisibleRowsView *m_nativeList = nullptr;
    ui::VisibleRowsView *m_programmeList = nullptr;
    ui::ReadNote *m_notRead = nullptr; // why the stakes could not be read
    std::optional<RowContext> m_built;
    int m_openIndex = -1; // the panel open in the rows shown
    bool m_rebuilding = false;
};

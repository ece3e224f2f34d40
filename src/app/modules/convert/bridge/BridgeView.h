#pragma once
// The "Bridge" tab: on the left the transfer form (home and destination
// networks, token and balance, amount with MAX, destination address with
// paste or clear, the own-address box, the error line) and "Start Transfer";
// on the right the history of the wallet's bridge transfers. What the
// start-up and the history wait for from outside is said in words where it
// goes, and what could not be read is said so, with "Read again". Draws
// BridgeController and hands it every input.
#include <functional>

#include <QList>
#include <QWidget>

#include "app/modules/convert/bridge/BridgeRows.h"
#include "ui/widgets/Dropdown.h"
#include "ui/widgets/KeyedListModel.h"

class BridgeController;
class BridgeTrxItemView;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace ui {
class ReadNote;
class VisibleRowsView;
} // namespace ui

class BridgeView : public QWidget
{
    Q_OBJECT
public:
    // Finds the route's BridgeController (a pane of its own without a convert binding).
    // Built inside `parent` (the convert screen's pane stack) where it is shown:
    // a pane moved into it afterwards had every widget styled again.
    explicit BridgeView(QWidget *parent = nullptr);
    BridgeController *controller() const { return m_controller; }

    // Keeps the leading part of an amount text that reads as digits, at most
    // one point and at most 18 decimals ("" when it begins otherwise).
    static QString amountPrefix(const QString &text);

    using RowModel = ui::KeyedListModel<bridge_rows::HistoryRow, QString>;
    // Every history row, and the row widgets in sight, top first.
    const RowModel &historyRows() const { return *m_model; }
    QList<BridgeTrxItemView *> historyItems() const;
    ui::VisibleRowsView *historyList() const { return m_list; }

private:
    QWidget *formCard();
    QWidget *historyPane();
    // A note with "Read again" in the middle of a page of the history's stack (its parent).
    ui::ReadNote *centredNote(const QString &name, std::function<void()> readAgain, QWidget *pane);
    void redraw();
    void drawTexts();
    void drawHistory();
    // Brings the list's model to the controller's newest history.
    void followHistory();

    BridgeController *m_controller;
    QLabel *m_home = nullptr;
    ui::Dropdown *m_destination = nullptr;
    ui::Dropdown *m_token = nullptr;
    QHBoxLayout *m_balanceSlot = nullptr;
    QWidget *m_balance = nullptr;
    QString m_balanceKey;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_address = nullptr;
    QWidget *m_paste = nullptr;
    QWidget *m_clear = nullptr;
    QCheckBox *m_ownAddress = nullptr;
    QLabel *m_error = nullptr;
    ui::ReadNote *m_startNote = nullptr; // what the start-up reads, or could not read
    QPushButton *m_start = nullptr;
    QLabel *m_held = nullptr; // while a bridge write of the wallet is followed
    QStackedLayout *m_historyStack = nullptr;
    QWidget *m_historyLoading = nullptr;
    ui::ReadNote *m_historyBeforeStart = nullptr; // the start-up could not read what the history needs
    ui::ReadNote *m_historyFailed = nullptr;
    QWidget *m_emptyHistory = nullptr;
    QWidget *m_historyList = nullptr;
    RowModel *m_model = nullptr;
    ui::VisibleRowsView *m_list = nullptr;
    quint64 m_shownRevision = 0;
};

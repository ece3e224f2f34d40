#pragma once
// The reward history of one native stake: the stake id, the total paid
// (entries of status "0" left out) and one card per entry with its date, its
// amount and "View" (only for a payment whose hash is a transaction hash).
// The entries are worked out off the UI thread and listed under a view that
// makes widgets only for the rows in sight, so a long history opens at once.
#include <QCoroTask>
#include <QJsonArray>
#include <QString>

#include <functional>

#include "app/modules/convert/stake/StakeRows.h"
#include "ui/dialogs/DialogCard.h"
#include "ui/widgets/KeyedListModel.h"

class QVBoxLayout;
namespace ui {
class VisibleRowsView;
}

class RewardHistoryView : public ui::DialogCard
{
    Q_OBJECT
public:
    // `onView` opens a payment's hash on the explorer.
    RewardHistoryView(qint64 stakeId, const QJsonArray &entries, const QString &ticker,
                      std::function<void(const QString &hash)> onView, QWidget *parent = nullptr);

    using RowModel = ui::KeyedListModel<stake_rows::RewardRow, int>;
    const RowModel &rows() const { return *m_model; }
    // The widget of a row after scrolling it into sight; null for no row.
    QWidget *showRow(int row) const;
    // True once the entries are listed and the total shown.
    bool isReady() const { return m_ready; }
    // As tall as the window: the overlay fits it between its margins.
    QSize sizeHint() const override;

private:
    QCoro::Task<void> load(QJsonArray entries);
    QWidget *entryCard(int row);

    QString m_ticker;
    std::function<void(const QString &hash)> m_onView;
    QVBoxLayout *m_totalSlot = nullptr;
    RowModel *m_model = nullptr;
    ui::VisibleRowsView *m_list = nullptr;
    bool m_ready = false;
};

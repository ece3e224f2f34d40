#pragma once
// One row of the bridge history: the deposit's time and status on the first
// line; the source block, the two networks' icons with the transfer
// indicator between them, and the destination block on the second. A block
// whose transaction has an explorer page opens it when tapped.
#include <QWidget>

#include <functional>

#include "app/modules/convert/bridge/BridgeRows.h"

class QLabel;

class BridgeTrxItemView : public QWidget
{
    Q_OBJECT
public:
    // `onOpen` opens an explorer link of the row.
    BridgeTrxItemView(const bridge_rows::HistoryRow &row, bool first, std::function<void(QString)> onOpen,
                      QWidget *parent = nullptr);

    const bridge_rows::HistoryRow &row() const { return m_row; }
    QString amount() const { return m_row.amount; }
    QWidget *sourceBlock() const { return m_source; }
    QWidget *destinationBlock() const { return m_destination; }
    QLabel *statusLabel() const { return m_status; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *block(bool source, std::function<void(QString)> onOpen);

    bridge_rows::HistoryRow m_row;
    QWidget *m_source = nullptr;
    QWidget *m_destination = nullptr;
    QLabel *m_status = nullptr;
};

namespace bridge_rows {
// The colour a status is drawn in.
QColor colourOf(StatusColour colour);
} // namespace bridge_rows

#pragma once
// The node information dialog: the node's type, port, network id, last
// block (a link to the network's statistics page), key expiry and running
// state, as they were when it opened, and the note on how often they change.
#include "app/modules/node/info/NodeInfoRows.h"
#include "ui/dialogs/DialogCard.h"

class QLabel;
namespace ui {
class TapArea;
}

namespace node_info {

class NodeInfoDialog : public ui::DialogCard
{
    Q_OBJECT
public:
    explicit NodeInfoDialog(const InfoRows &rows, QWidget *parent = nullptr);

    const InfoRows &rows() const { return m_rows; }
    // The running-state dot's colour.
    QColor runningColor() const;
    ui::TapArea *lastBlockRow() const { return m_lastBlock; }

private:
    InfoRows m_rows;
    ui::TapArea *m_lastBlock;
};

} // namespace node_info

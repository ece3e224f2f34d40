#pragma once
// One row of the node wallet list: a bought node wallet (node icon with its
// state dot, name, location, shortened key, the unclaimed reward and
// "Expired"), or one without a key (its shortened address and "Buy").
#include <functional>

#include "app/modules/node/wallets/NodeWalletRows.h"
#include "ui/widgets/TapArea.h"

class QLabel;
class QPushButton;

namespace node_panes {

class StatusDot;

class NodeListItem : public ui::TapArea
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> onTap;
        std::function<void()> onBuy;
        bool buyOffered = false;
    };
    NodeListItem(const node_rows::ListRow &row, Actions actions, QWidget *parent = nullptr);

    const node_rows::ListRow &row() const { return m_row; }
    StatusDot *dot() const { return m_dot; }
    QPushButton *buyChip() const { return m_buy; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    node_rows::ListRow m_row;
    StatusDot *m_dot = nullptr;
    QPushButton *m_buy = nullptr;
};

} // namespace node_panes

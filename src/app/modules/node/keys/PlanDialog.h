#pragma once
// "Select Plan": one card per priced plan (a tap chooses it), the refer code
// when one applies, the stock warning and "Select". Draws the controller's
// state on every update.
#include <QList>
#include <QPointer>

#include "app/modules/node/keys/KeyRules.h"
#include "app/modules/node/rewards/RewardParts.h"

class NodeController;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

class PlanDialog : public node_rewards::RewardCard
{
    Q_OBJECT
public:
    explicit PlanDialog(NodeController *controller, QWidget *parent = nullptr);

    QList<QPushButton *> cards() const { return m_cards; }
    QPushButton *selectButton() const { return m_select; }
    QWidget *stockWarning() const { return m_stockWarning; }
    QLabel *blocked() const { return m_blocked; }

private:
    void redraw();
    void redrawCards(const QList<node_keys::Plan> &prices, const QString &keyType);

    QPointer<NodeController> m_controller;
    QHBoxLayout *m_cardRow;
    QList<QPushButton *> m_cards;
    // What the cards show; the same again leaves them in place, so that a
    // refresh arriving between the press and the release of a click on a
    // card does not replace the card and lose the click.
    QList<node_keys::Plan> m_drawnPrices;
    QString m_drawnKeyType;
    QLabel *m_referTitle;
    QLabel *m_referCode;
    QWidget *m_stockWarning;
    QLabel *m_blocked;
    QPushButton *m_select;
};

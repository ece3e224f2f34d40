/*
 * A view of the referral form that keeps no answer of its own: the text, error and verdict it
 * draws come from NodeRewards.
 */
#pragma once
// "Refer Code": the code of the user who referred this one, or none.
#include <QPointer>

#include "app/modules/node/rewards/RewardParts.h"

class NodeController;
class QLabel;
class QLineEdit;
class QPushButton;

class ReferralDialog : public node_rewards::RewardCard
{
    Q_OBJECT
public:
    explicit ReferralDialog(NodeController *controller, QWidget *parent = nullptr);

    QLineEdit *codeField() const { return m_code; }
    QLabel *error() const { return m_error; }
    QPushButton *without() const { return m_without; }
    QPushButton *submit() const { return m_submit; }

private:
    void redraw();

    // Not owned. It becomes null when the controller is destroyed, which redraw() checks before
    // reading the form.
    QPointer<NodeController> m_controller;
    QLineEdit *m_code;
    QLabel *m_error;
    QPushButton *m_without;
    QPushButton *m_submit;
};

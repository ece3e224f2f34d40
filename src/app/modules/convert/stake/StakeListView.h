#pragma once
// The right column of the stake tab: the wallet's own stakes of the selected
// product. Native stakes are cards with "Reward History" and "Cancel Stake";
// programme stakes are panels, one open at a time, with their terms, rewards
// and claim button. A loading badge while the stakes load, "No Stake Found"
// without any.
#include <QWidget>

class QVBoxLayout;
class StakeController;
struct StakeDetailModel;
struct StakingModel;

class StakeListView : public QWidget
{
    Q_OBJECT
public:
    explicit StakeListView(StakeController *controller, QWidget *parent = nullptr);

    void redraw();

private:
    QWidget *nativeCard(const StakingModel &stake, QWidget *parent);
    QWidget *programmePanel(const StakeDetailModel &stake, int position, QWidget *parent);

    StakeController *m_controller;
    QVBoxLayout *m_rows = nullptr;
};

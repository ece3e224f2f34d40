#pragma once
// The middle column of the stake tab: the native product's form (the fixed
// stake amount, next week's reward estimate, "Stake Now") or the stake
// programme's form (amount with MAX, the plan, the APR, the calculator box,
// "Stake Now"), following StakeController's selected product.
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class StakeController;
namespace ui {
class Dropdown;
}

class StakeFormView : public QWidget
{
    Q_OBJECT
public:
    explicit StakeFormView(StakeController *controller, QWidget *parent = nullptr);

    void redraw();

private:
    // Shows the native product's form or the programme's, built the first time.
    void showForm(bool native);
    QWidget *nativeForm();
    QWidget *programmeForm();
    QWidget *balanceLine(QVBoxLayout *&slot);
    void drawBalance(QVBoxLayout *slot, const std::optional<QString> &balance, const QString &ticker);
    void drawCalculator();
    void drawPlans();
    void onAmountEdited(const QString &text);

    StakeController *m_controller;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_held = nullptr;         // while a stake write of the wallet is followed
    bool m_built[2] = {false, false}; // the native form, the programme's
    QVBoxLayout *m_nativeBalance = nullptr;
    QLineEdit *m_nativeAmount = nullptr;
    QLabel *m_reward = nullptr;
    QPushButton *m_nativeStake = nullptr;
    QVBoxLayout *m_tokenBalance = nullptr;
    QLineEdit *m_amount = nullptr;
    ui::Dropdown *m_plans = nullptr;
    QLabel *m_apr = nullptr;
    QVBoxLayout *m_calculator = nullptr;
    QPushButton *m_stake = nullptr;
    QWidget *m_checking = nullptr;
};

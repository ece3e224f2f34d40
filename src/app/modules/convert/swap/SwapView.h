#pragma once
// The "Swap" tab: the pay and receive cards with the exchange-sides button
// between them and the action button below (and under it, while a swap of
// the wallet is followed, the notice of it that holds the form); beside them
// the trade's details and the rate warning. Draws SwapController and hands it every input.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QHBoxLayout;
class SwapController;

namespace ui {
class ReadNote;
class TapArea;
} // namespace ui

class SwapView : public QWidget
{
    Q_OBJECT
public:
    // Finds the route's SwapController (registering one when none is).
    // Built inside `parent`, where it is shown (see BridgeView).
    explicit SwapView(QWidget *parent = nullptr);
    SwapController *controller() const { return m_controller; }

private:
    struct Side
    {
        QLabel *label = nullptr;
        ui::TapArea *selector = nullptr;
        QHBoxLayout *iconSlot = nullptr;
        QWidget *icon = nullptr;
        QString iconKey;
        QLabel *ticker = nullptr;
        QLabel *chain = nullptr;
        QLineEdit *field = nullptr;
        QLabel *balance = nullptr;
    };
    QWidget *sideCard(Side &side, int index);
    QWidget *detailsCard();
    QWidget *warningCard();
    void redraw();
    void drawSide(Side &side, int index);

    SwapController *m_controller;
    Side m_pay;
    Side m_receive;
    QWidget *m_max = nullptr;
    QWidget *m_exchange = nullptr;
    QWidget *m_busy = nullptr;
    QPushButton *m_action = nullptr;
    QLabel *m_held = nullptr;
    QWidget *m_rateRow = nullptr;
    QLabel *m_rate = nullptr;
    QWidget *m_limitRow = nullptr;
    QLabel *m_limitLabel = nullptr;
    QLabel *m_limit = nullptr;
    QWidget *m_limitPending = nullptr;
    QWidget *m_limitFailed = nullptr;
    ui::ReadNote *m_quoteNote = nullptr; // what the quote waits for, or why it was not read
};

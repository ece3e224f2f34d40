#pragma once
// The "Stake" tab: three columns of equal width: the two product cards, the
// stake form of the selected product and the wallet's own stakes of it.
// Draws StakeController and hands it every input. An edit of the form
// redraws the form alone; the lists follow the controller's stakes.
#include <QStringList>
#include <QWidget>

class QVBoxLayout;
class StakeController;
class StakeFormView;
class StakeListView;
namespace ui {
class ReadNote;
}

class StakeView : public QWidget
{
    Q_OBJECT
public:
    // Finds the route's StakeController (registering one when none is).
    // Built inside `parent` (the convert screen's pane stack) where it is shown:
    // a pane moved into it afterwards had every widget styled again.
    explicit StakeView(QWidget *parent = nullptr);
    StakeController *controller() const { return m_controller; }
    StakeListView *stakeList() const { return m_stakes; }

    // The token card's icon: the row's, else the token server's picture of
    // the BRVN contract.
    static QString tokenIconUrl(const StakeController *controller);

private:
    void redraw();
    void drawProducts();

    StakeController *m_controller;
    QVBoxLayout *m_products = nullptr;
    ui::ReadNote *m_figuresNote = nullptr; // the plans and figures, until they are read
    StakeFormView *m_form = nullptr;
    StakeListView *m_stakes = nullptr;
    QStringList m_productsShown;
};

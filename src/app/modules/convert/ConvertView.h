#pragma once
// The convert screen: the header with the wallet chip, the tabs "Swap",
// "Bridge" and "Stake", and the current tab's pane (each built when its tab
// is first shown).
#include <QWidget>

#include <array>

class ConvertController;
class QLabel;
class QStackedWidget;
class QTabBar;

class ConvertView : public QWidget
{
    Q_OBJECT
public:
    ConvertView();
    ConvertController *controller() const { return m_controller; }
    QTabBar *tabs() const { return m_tabs; }

private:
    void redraw();
    void showTab(int index);

    ConvertController *m_controller;
    QLabel *m_chipText = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_panes = nullptr;
    std::array<bool, 3> m_built{};
};

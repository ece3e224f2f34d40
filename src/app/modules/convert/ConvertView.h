#pragma once
// The convert screen: the header with the wallet chip, the tabs "Swap",
// "Bridge" and "Stake", and the current tab's pane.
#include <QWidget>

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

    ConvertController *m_controller;
    QLabel *m_chipText = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_panes = nullptr;
};

#pragma once
// The node screen. Until its panes are built it shows the header, a spinner
// while the controller loads, and, signed out, the connect overlay whose
// "Connect Node" opens the sign-in.
#include <QWidget>

class NodeController;
class QPushButton;
class QStackedWidget;

class NodeView : public QWidget
{
    Q_OBJECT
public:
    NodeView();
    NodeController *controller() const { return m_controller; }
    QPushButton *connectButton() const { return m_connect; }
    // "loading", "signedOut" or "signedIn".
    QString state() const;

private:
    void redraw();

    NodeController *m_controller;
    QStackedWidget *m_pages;
    QPushButton *m_connect;
};

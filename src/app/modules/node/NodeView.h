#pragma once
// The node screen: the header (back, help, the node product's page, the
// refer code, "+" and sign-out), the three panes (node wallets, the selected
// node wallet, its claim history) and, signed out, the blurred overlay whose
// "Connect Node" opens the sign-in, with a line under it when the service
// ended the sign-in. While it opens it says what it reads; what could not be
// read is said in a line over the panes with "Read again". It draws
// NodeController's state on every update and forwards input to it.
#include <QWidget>

class NodeController;
class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace node_panes {
class NodeListView;
class NodeWalletView;
} // namespace node_panes

class NodeView : public QWidget
{
    Q_OBJECT
public:
    NodeView();
    NodeController *controller() const { return m_controller; }
    QPushButton *connectButton() const { return m_connect; }
    // The overlay's line after the service ended the sign-in.
    QLabel *signInEndedLine() const { return m_signInEnded; }
    // "loading", "signedOut" or "signedIn".
    QString state() const;

    node_panes::NodeListView *listPane() const { return m_list; }
    node_panes::NodeWalletView *walletPane() const { return m_wallet; }
    // True while the middle and right panes show their loading badges.
    bool panesWaiting() const;
    QWidget *overlay() const { return m_overlay; }
    // What the opening reads now, under the loading badge.
    QLabel *openingNote() const { return m_openingNote; }
    // The line of what could not be read (or is read again), and its "Read again".
    QWidget *readProblem() const { return m_readProblem; }
    QLabel *readProblemText() const { return m_readProblemText; }
    QPushButton *readAgainButton() const { return m_readAgain; }

    QAbstractButton *helpButton() const { return m_help; }
    QAbstractButton *openInNewButton() const { return m_openInNew; }
    QAbstractButton *addButton() const { return m_add; }
    QAbstractButton *powerButton() const { return m_power; }
    QWidget *referPlaceholder() const { return m_referPlaceholder; }
    QWidget *referRow() const { return m_referRow; }
    QPushButton *activateReferLink() const { return m_activateLink; }

private:
    QWidget *makeLeading();
    QList<QWidget *> makeActions();
    QWidget *makeOverlay();
    QWidget *makeLoadingPage();
    QWidget *makeReadProblem();
    void redraw();

    NodeController *m_controller;
    QStackedWidget *m_body;
    QWidget *m_panes;
    node_panes::NodeListView *m_list;
    node_panes::NodeWalletView *m_wallet;
    QStackedWidget *m_middle;
    QStackedWidget *m_right;
    QWidget *m_overlay;
    QPushButton *m_connect;
    QLabel *m_signInEnded;
    QLabel *m_openingNote;
    QWidget *m_readProblem;
    QLabel *m_readProblemText;
    QPushButton *m_readAgain;
    QAbstractButton *m_help;
    QAbstractButton *m_openInNew;
    QAbstractButton *m_add;
    QAbstractButton *m_power;
    QWidget *m_referPlaceholder;
    QWidget *m_referRow;
    QLabel *m_referCode;
    QAbstractButton *m_copyRefer;
    QAbstractButton *m_inviteLink;
    QPushButton *m_activateLink;
};

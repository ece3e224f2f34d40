#pragma once
// The detail panel on the right of the NFT screen: its width follows the
// controller's (0 or half the window) over 400 ms, and the end of every such
// animation tells the controller (which clears the selection once closed).
// It shows the close icon, the picture, the actions of the selection's tab
// (off, with the note of it under them, while a write of the wallet on the
// token is followed) and the tabs Info (metadata) and Transactions
// (transfers).
#include <QPointer>
#include <QString>
#include <QWidget>

class NftController;
class QLabel;
class QTabBar;
class QStackedWidget;
class QVariantAnimation;
class QVBoxLayout;

class NftDetailPanel : public QWidget
{
    Q_OBJECT
public:
    explicit NftDetailPanel(NftController *controller, QWidget *parent = nullptr);

    // The width animation's length for panels made afterwards (tests: 0).
    static void setAnimationMs(int ms);

    QTabBar *tabs() const { return m_tabs; }
    // Rebuilds from the controller when what it shows changed.
    void refresh();

private:
    void rebuild();
    QWidget *actionRow();
    // The actions off and the note under them while the token's write is followed.
    void showHeld();
    QWidget *infoPage();
    QWidget *transactionsPage();
    void setTargetWidth(int width);

    NftController *m_controller;
    QVariantAnimation *m_animation;
    int m_target = 0;
    bool m_drawn = false;
    quint64 m_shownRevision = 0; // the controller's detail revision drawn
    bool m_shownListed = false;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QTabBar *m_tabs = nullptr;
    QPointer<QWidget> m_actions;
    QPointer<QLabel> m_heldNote;
    QStackedWidget *m_pages = nullptr;
    int m_detailTab = 0;
};

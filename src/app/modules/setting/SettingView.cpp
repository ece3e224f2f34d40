/*
 * Lays out the settings screen as three columns and keeps the two right-hand ones in step with the
 * controller. Menu taps change the controller's state; its updated signal leads to redraw(), which
 * compares the wanted panes with those last shown and swaps the ones that differ through
 * replace().
 */
#include "app/modules/setting/SettingView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/modules/setting/AboutView.h"
#include "app/modules/setting/PrivacyPolicyView.h"
#include "app/modules/setting/SRPView.h"
#include "app/modules/setting/SettingItemView.h"
#include "app/modules/setting/ShowSRPView.h"
#include "app/modules/setting/TermsServiceView.h"
#include "app/routing/ControllerRegistry.h"

namespace {
// A column whose width follows only its stretch factor, not its content.
QWidget *slot(const char *name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    // Ignoring the content's width keeps the columns at 2:3:3 even when a slot is empty: 800
    // pixels give 200, 300 and 300.
    w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    return w;
}
} // namespace

SettingView::SettingView() : m_controller(findController<SettingController>())
{
    m_controller->setContext(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    QWidget *menuSlot = slot("menuSlot", this);
    m_menu = new SettingItemView(m_controller, menuSlot);
    menuSlot->layout()->addWidget(m_menu);
    m_leftSlot = slot("leftSlot", this);
    m_rightSlot = slot("rightSlot", this);
    row->addWidget(menuSlot, 2);
    row->addWidget(m_leftSlot, 3);
    row->addWidget(m_rightSlot, 3);

    connect(m_controller, &SettingController::updated, this, &SettingView::redraw);
    // Picks up panes the controller already had open before the connection was made.
    redraw();
}

// Puts `next` into the slot in place of the pane in `shown`; a null `next` leaves the slot empty.
void SettingView::replace(QWidget *slot, QPointer<QWidget> &shown, QWidget *next)
{
    if (shown) {
        // Later: the old pane may be inside one of its own handlers.
        slot->layout()->removeWidget(shown);
        // Deletion waits for the event loop, so the old pane is hidden now to keep it from showing
        // beside the new one.
        shown->hide();
        shown->deleteLater();
    }
    shown = next;
    if (next)
        slot->layout()->addWidget(next);
}

void SettingView::redraw()
{
    using Left = SettingController::LeftPane;
    using Right = SettingController::RightPane;
    const Left left = m_controller->leftPane();
    // An unchanged pane is left alone, so an update about something else does not rebuild it and
    // lose its scroll position.
    if (left != m_leftShown) {
        m_leftShown = left;
        QWidget *pane = nullptr;
        if (left == Left::srp)
            pane = new SRPView(m_controller, m_leftSlot);
        else if (left == Left::about)
            pane = new AboutView(m_controller, m_leftSlot);
        replace(m_leftSlot, m_leftPane, pane);
    }
    const Right right = m_controller->rightPane();
    // The slots are compared separately: going from the privacy policy to the terms replaces this
    // pane and leaves the about pane as it is.
    if (right != m_rightShown) {
        m_rightShown = right;
        QWidget *pane = nullptr;
        if (right == Right::phrase)
            pane = new ShowSRPView(m_controller, m_rightSlot);
        else if (right == Right::privacy)
            pane = new PrivacyPolicyView(m_rightSlot);
        else if (right == Right::terms)
            pane = new TermsServiceView(m_rightSlot);
        replace(m_rightSlot, m_rightPane, pane);
    }
}

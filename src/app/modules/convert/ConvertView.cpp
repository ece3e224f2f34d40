/*
 * Lays out the convert screen: a header with the wallet chip, a tab bar and a stack of three
 * panes. The chip starts the controller's wallet picker, and the controller's updated signal comes
 * back through redraw to refresh the chip's text. Tab changes go to showTab, which swaps an empty
 * placeholder for the real pane on the first visit and then brings it to the front. Tab bar, stack
 * and m_built share one index, so their order must stay the same.
 */
#include "app/modules/convert/ConvertView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/modules/convert/ConvertController.h"
#include "app/modules/convert/bridge/BridgeController.h"
#include "app/modules/convert/bridge/BridgeView.h"
#include "app/modules/convert/stake/StakeController.h"
#include "app/modules/convert/stake/StakeView.h"
#include "app/modules/convert/swap/SwapView.h"
#include "app/routing/ControllerRegistry.h"
#include "app/routing/Navigator.h"
#include "core/common/Async.h"
#include "core/utils/Web3Utils.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

ConvertView::ConvertView() : m_controller(findController<ConvertController>())
{
    const auto &t = brevane_theme::theme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The tap only starts the coroutine; selectWallet itself ignores taps while a picker is open.
    auto *chip = new ui::TapArea(
        [c = m_controller] { async::startDetached(c->selectWallet(), QStringLiteral("Wallet Picker")); });
    chip->setObjectName(QStringLiteral("walletChip"));
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(ui::Sizes::wPx(2), 0, ui::Sizes::wPx(2), 0);
    chipRow->setSpacing(ui::Sizes::wPx(1));
    m_chipText = ui::textLabel(QString(), t.text(TextRole::bodyMedium), chip);
    m_chipText->setObjectName(QStringLiteral("walletChipText"));
    chipRow->addWidget(m_chipText);
    chipRow->addWidget(
        AssetsImagesGen::arrowDown.svg({.colorFilter = t.colorScheme.onBackground, .height = 12, .width = 12}));
    column->addWidget(new ui::Header(this, {.action = {chip}, .onBack = [] {
                                                if (Navigator *nav = Navigator::instance())
                                                    (void)nav->back(); // the first route stays
                                            }}));

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("convertTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDrawBase(false);
    // The underline marks the current tab; no focus frame is drawn over its text.
    m_tabs->setFocusPolicy(Qt::NoFocus);
    // This order is the pane order below, and showTab takes 1 for Bridge and 2 for Stake. A new or
    // moved tab needs all three places changed.
    for (const char *name : {"Swap", "Bridge", "Stake"})
        m_tabs->addTab(QString::fromLatin1(name));
    m_tabs->setFont(t.text(TextRole::titleSmall).font());
    // Unselected tabs carry a transparent underline of the same 2px, so selecting one changes
    // colours without shifting its text.
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { background: transparent; color: %1; padding: 8px 16px;"
                                         " border: none; border-bottom: 2px solid transparent; }"
                                         "QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }")
                              .arg(t.colorScheme.onSurface.name(), t.colorScheme.primary.name()));
    auto *tabRow = new QHBoxLayout();
    tabRow->setContentsMargins(ui::Sizes::wPx(3), 0, 0, 0);
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    column->addLayout(tabRow);
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(t.colorScheme.outline.name()));
    column->addWidget(divider);

    // "Swap" shows first; the other panes are built when their tab is first
    // shown, so the opening builds one pane, not three. Their controllers are
    // built now and their loads start with the screen as before; until its
    // pane is there a tab's toasts and dialogs open over this screen.
    m_panes = new QStackedWidget(this);
    m_panes->addWidget(new SwapView(m_panes));
    findController<BridgeController>()->setBridgeContext(this);
    findController<StakeController>()->setStakeContext(this);
    m_panes->addWidget(new QWidget(m_panes));
    m_panes->addWidget(new QWidget(m_panes));
    // Swap is marked as built from the start, so showTab never replaces it.
    m_built = {true, false, false};
    column->addWidget(m_panes, 1);
    // Connected only now: QTabBar already emits currentChanged when its first tab is added, and
    // showTab needs the stack and the flags to exist.
    connect(m_tabs, &QTabBar::currentChanged, this, &ConvertView::showTab);

    connect(m_controller, &ConvertController::updated, this, &ConvertView::redraw);
    // The controller may already hold a wallet, and without this first call the chip would stay
    // blank until the next updated signal.
    redraw();
}

void ConvertView::showTab(int index)
{
    // QTabBar reports -1 when no tab is current, hence the range check before m_built is read. The
    // flag makes each pane a one-time build, so returning to a tab finds the same widget.
    if (index >= 0 && index < int(m_built.size()) && !m_built[index]) {
        m_built[index] = true;
        // Index 0 cannot get here, so anything but 1 is Stake. The cast gives both branches a
        // common pointer type.
        QWidget *pane = index == 1 ? static_cast<QWidget *>(new BridgeView(m_panes)) : new StakeView(m_panes);
        QWidget *placeholder = m_panes->widget(index);
        // Inserting first pushes the placeholder one place on. For Bridge the stack becomes Swap,
        // Bridge, placeholder, Stake's placeholder; removing the old widget by pointer then
        // returns Stake's to index 2.
        m_panes->insertWidget(index, pane);
        m_panes->removeWidget(placeholder);
        // removeWidget only takes it out of the stack; it would otherwise remain a child of
        // m_panes.
        delete placeholder;
    }
    m_panes->setCurrentIndex(index);
}

void ConvertView::redraw()
{
    const std::optional<Wallet> &wallet = m_controller->wallet();
    // Without a wallet the chip shows only its arrow, until takeWallet triggers the next redraw.
    m_chipText->setText(wallet ? web3_wallet_backend::Utils::shortForm(wallet->walletAddress, 5) : QString());
}

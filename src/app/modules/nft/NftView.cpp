/*
 * Builds the NFT page's widgets once and then keeps them in step with the controller. Each
 * "updated" signal runs refresh(), which reads price, stock, notes, the Mint state and the three
 * lists from the controller again and passes them to the widgets, so the view decides nothing
 * about them itself. What the user does goes the other way: tab changes, tile clicks, repeated
 * reads and "Mint Now" call the controller. Price and stock each sit in a stack of three pages, of
 * which refresh() picks one.
 */
#include "app/modules/nft/NftView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>

#include "app/base/ScreenParts.h"
#include "app/flows/HeldCancelButton.h"
#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftGrid.h"
#include "app/modules/nft/NftLogTag.h"
#include "app/modules/nft/NftRows.h"
#include "app/modules/nft/detail/NftDetailPanel.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "core/utils/Web3Utils.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/ReadNote.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

namespace {
int windowPart(bool width, double percent)
{
    // Width and height fall back together when no valid size is recorded: 4 % is then 40 px of the
    // width or 24 px of the height.
    const QSize window = ui::Sizes::recorded().isValid() ? ui::Sizes::recorded() : QSize(1000, 600);
    return int(std::lround((width ? window.width() : window.height()) * percent / 100.0));
}

// A value's places in `holder`: "Reading…" while it is read, `value` once
// read, and "Not read" once it could not be.
QStackedLayout *valueStack(QWidget *holder, QWidget *value)
{
    const auto &t = brevane_theme::theme();
    auto *stack = new QStackedLayout(holder);
    stack->addWidget(ui::unreadValue(false, t.text(TextRole::titleMedium), holder));
    stack->addWidget(value);
    stack->addWidget(ui::unreadValue(true, t.text(TextRole::titleMedium), holder));
    return stack;
}
// In the order valueStack() adds its pages: refresh() passes these values to setCurrentIndex() as
// they are, so the two must change together.
enum ValuePage { Reading, Value, NotRead };
} // namespace

NftView::NftView() : m_controller(findController<NftController>())
{
    m_controller->setContext(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Read once, here: refresh() leaves the header alone, so the title keeps the address the
    // controller had when the page was built.
    const QString title = QStringLiteral("NFT (")
                          + web3_wallet_backend::Utils::shortForm(m_controller->wallet().walletAddress)
                          + QStringLiteral(")");
    layout->addWidget(new ui::Header(this, {.onBack = [] { screen_parts::goBack(); }, .title = title}));

    auto *body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto *column = new QWidget(this);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(ui::Sizes::hPx(1));
    columnLayout->addWidget(buildPriceStrip(column));

    const auto &t = brevane_theme::theme();
    // While a mint (or its approval) holds Mint: that it is followed, and
    // the node's last word on its re-send; Cancel under it.
    m_heldNote = ui::noteLabel(t.text(TextRole::bodySmall).withColor(AppColors::appGolden), QStringLiteral("heldMintNote"),
                               column, Qt::AlignRight);
    m_heldNote->setContentsMargins(windowPart(true, 4), 0, windowPart(true, 4), 0);
    columnLayout->addWidget(m_heldNote);
    // Once the node refuses the held write's re-sends: its way out.
    auto *cancelRow = new QHBoxLayout();
    cancelRow->setContentsMargins(0, 0, windowPart(true, 4), 0);
    cancelRow->addStretch(1);
    cancelRow->addWidget(flows::heldCancelButton(m_controller->heldMintForm(), QStringLiteral("heldMintCancel"), column));
    columnLayout->addLayout(cancelRow);

    m_tabs = new QTabBar(column);
    // Chosen by click only: a focus frame would be drawn over the selected tab's text.
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->setObjectName(QStringLiteral("nftTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDrawBase(false);
    m_tabs->setFont(t.text(TextRole::labelLarge).font());
    m_tabs->setFixedHeight(windowPart(false, 4));
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { background: transparent; color: %1; padding: 0 14px;"
                                         " border: none; border-bottom: 2px solid transparent; }"
                                         "QTabBar::tab:selected { color: %2; border-bottom-color: %2; }")
                              .arg(t.colorScheme.onSurface.name(), t.colorScheme.primary.name()));
    // The tabs stand in the same order as the pages added below, since a tab's index is used as
    // the page's index.
    for (const char *name : {"Owned", "For Sale", "Store"})
        m_tabs->addTab(QString::fromLatin1(name));
    columnLayout->addWidget(m_tabs);

    m_pages = new QStackedWidget(column);
    const QString names[3] = {QStringLiteral("ownedGrid"), QStringLiteral("forSellGrid"), QStringLiteral("storeGrid")};
    for (int i = 0; i < 3; ++i) {
        // Controller tabs count from 1 and pages from 0: page 0 is Owned, page 2 is Store. Both
        // callbacks capture the tab by value, as they run long after this loop has ended.
        const auto tab = NftController::Tab(i + 1);
        m_grids[i] = new NftGrid(
            names[i], tab != NftController::Owned, [this, tab](const QString &id) { m_controller->selectNft(tab, id); },
            [this, tab] { m_controller->readListAgain(tab); }, m_pages);
        m_pages->addWidget(m_grids[i]);
    }
    columnLayout->addWidget(m_pages, 1);
    // Connected after the tabs are added: the bar already emits currentChanged when it gets its
    // first tab, and that start at index 0 is not passed to the controller. The controller gets
    // the bar's index, from 0, not a Tab value.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        m_controller->setCurrentTab(index);
    });
    // The column alone has a stretch factor, so it takes the width that the detail panel leaves.
    body->addWidget(column, 1);

    // The detail panel: half the window while it is open.
    m_detail = new NftDetailPanel(m_controller, this);
    body->addWidget(m_detail);
    layout->addLayout(body, 1);

    // Last in the constructor, because refresh() uses the grids, the notes, the strip's widgets
    // and the detail panel without checking them for null. The direct call shows what the
    // controller holds already, without waiting for its next update.
    connect(m_controller, &Controller::updated, this, &NftView::refresh);
    refresh();
}

// Creates the strip's widgets and stores those that refresh() fills later; the price row stays
// empty until a first price is read.
QWidget *NftView::buildPriceStrip(QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *strip = new QWidget(parent);
    auto *row = new QHBoxLayout(strip);
    const int side = windowPart(true, 4);
    row->setContentsMargins(side, ui::Sizes::hPx(1), side, 0);

    auto *left = new QVBoxLayout();
    left->setSpacing(ui::Sizes::hPx(0.5));
    left->addWidget(ui::textLabel(QStringLiteral("Membership Price"), t.text(TextRole::bodySmall), strip));
    // The price by the amount rule before " BRV"; never a price not read.
    auto *priceHolder = new QWidget(strip);
    m_priceText = new QWidget(priceHolder);
    m_priceText->setObjectName(QStringLiteral("mintPrice"));
    auto *priceRow = new QHBoxLayout(m_priceText);
    priceRow->setContentsMargins(0, 0, 0, 0);
    priceRow->setSpacing(0);
    m_price = valueStack(priceHolder, m_priceText);
    left->addWidget(priceHolder);
    // What the strip waits for, or why it could not be read.
    m_priceNote = new ui::ReadNote(
        QStringLiteral("nftPriceNote"), [this] { m_controller->readPriceAgain(); }, strip);
    left->addWidget(m_priceNote);
    row->addLayout(left, 1);
    row->addStretch(1);

    auto *right = new QVBoxLayout();
    right->setSpacing(ui::Sizes::hPx(0.5));
    m_mint = ui::filledButton(QStringLiteral("Mint Now"), t.colorScheme.primary, strip);
    m_mint->setObjectName(QStringLiteral("mintNowButton"));
    // Stays disabled until refresh() has asked canMint(), which decides it again at each update.
    m_mint->setEnabled(false);
    // The mint dialog is a coroutine and a click handler cannot wait for it, so it runs detached,
    // with the tag given for its log lines.
    connect(m_mint, &QPushButton::clicked, this,
            [this] { async::startDetached(m_controller->onMintBS(), kNftLogTag + QStringLiteral("Mint Dialog")); });
    right->addWidget(m_mint, 0, Qt::AlignRight);
    auto *stockHolder = new QWidget(strip);
    m_stockText = ui::textLabel(QString(), t.text(TextRole::titleMedium), stockHolder);
    m_stockText->setObjectName(QStringLiteral("nftStock"));
    m_stock = valueStack(stockHolder, m_stockText);
    right->addWidget(stockHolder, 0, Qt::AlignRight);
    right->addStretch(1);
    row->addLayout(right);
    return strip;
}

QString NftView::priceShown() const
{
    // On the other two pages the price row may still hold the labels of an earlier price, so the
    // page is checked first.
    if (m_price->currentIndex() != Value)
        return {};
    QString text;
    // The amount is a widget of its own, so labels are collected at any depth and joined: "2.5"
    // and " BRV" give "2.5 BRV".
    for (const QLabel *label : m_priceText->findChildren<QLabel *>())
        text += label->text();
    return text;
}

NftGrid *NftView::grid(int tab) const
{
    // Takes the controller's numbering, from 1; any other number gives null.
    return tab >= 1 && tab <= 3 ? m_grids[tab - 1] : nullptr;
}

void NftView::refresh()
{
    const bool notRead = !m_controller->priceFailure().isEmpty();
    // One failure text serves both values, but only a value that is missing shows it: with the
    // price read and the stock not, the price stays and the stock says "Not read".
    const ValuePage unread = notRead ? NotRead : Reading;
    const std::optional<QString> price = nft_rows::priceText(m_controller->mintPrice());
    m_price->setCurrentIndex(price ? Value : unread);
    // The labels are built again only for a new text. If the price goes unread and returns
    // unchanged, the row kept from before is simply shown again.
    if (price && *price != m_shownPrice) {
        m_shownPrice = *price;
        const auto &t = brevane_theme::theme();
        QLayout *row = m_priceText->layout();
        // takeAt() hands over the item but not its widget, so both are deleted; the stretch has no
        // widget, and deleting null does nothing. Deleting at once also keeps old labels out of
        // priceShown().
        while (QLayoutItem *item = row->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const brevane_theme::TextStyle style = t.text(TextRole::titleMedium);
        auto *amount = ui::CUtil::fixedAmountView(*price, t.text(TextRole::labelSmall), style, m_priceText);
        amount->setObjectName(QStringLiteral("mintPriceAmount"));
        // Keeps the amount from growing past its size hint, so that " BRV" stands right behind it
        // and the stretch takes the rest.
        amount->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        // The cast holds because buildPriceStrip() gives this widget a QHBoxLayout; another kind
        // of layout there must change this line too.
        auto *line = static_cast<QHBoxLayout *>(row);
        line->addWidget(amount, 0, Qt::AlignVCenter);
        line->addWidget(ui::textLabel(QStringLiteral(" BRV"), style, m_priceText), 0, Qt::AlignVCenter);
        line->addStretch(1);
    }
    const std::optional<QString> stock = nft_rows::stockText(m_controller->nftStock());
    m_stock->setCurrentIndex(stock ? Value : unread);
    m_stockText->setText(stock.value_or(QString()));
    m_priceNote->setTexts(m_controller->priceNote(), m_controller->priceFailure());
    m_mint->setEnabled(m_controller->canMint());
    ui::showNote(m_heldNote, m_controller->heldNote());

    // Each grid follows its list by revision: a redraw that changed no tile
    // costs nothing.
    const NftController::Tab tabs[] = {NftController::Owned, NftController::ForSell, NftController::Store};
    // The array repeats the order in which the constructor made the grids, so index i names the
    // same tab in both.
    for (int i = 0; i < 3; ++i) {
        m_grids[i]->follow(m_controller->list(tabs[i]));
        m_grids[i]->setReadFailed(m_controller->readFailed(tabs[i]));
        m_grids[i]->setReading(m_controller->isReading(tabs[i]));
    }
    m_detail->refresh();
}

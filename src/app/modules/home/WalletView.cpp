/*
 * Builds a column of network header, scrolling wallet cards and shortcut bar, then keeps the
 * header and the cards in step with HomeController through refresh. The header is replaced as a
 * whole when the shown chain or the chain list differs from the last one used. Cards are matched
 * to wallets by key, so an unchanged wallet keeps its widget and only gets its new total. Taps and
 * shortcuts go straight to the controller; the view changes when refresh is called next.
 */
#include "app/modules/home/WalletView.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/modules/home/HomeParts.h"
#include "app/modules/home/WalletHeader.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/DesktopWalletCard.h"
#include "ui/widgets/FilledBox.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/NewWallet.h"
#include "ui/widgets/ReadNote.h"

namespace {
// Two wallet cards and "Add Account" stand whole between the header and the
// shortcut bar in the 600 px window; more wallets scroll.
int cardHeight()
{
    return ui::Sizes::hPx(14);
}

// `parent` is the connection's context, so `action` is no longer called once the bar is gone. The
// fixed size leaves the icon equal room on all sides.
ui::IconButton *shortcut(const SvgGenImage &icon, const QString &name, std::function<void()> action, QWidget *parent)
{
    const int side = ui::Sizes::hPx(2.6);
    auto *button = new ui::IconButton(icon.resource(), side, brevane_theme::theme().colorScheme.onBackground, parent);
    button->setObjectName(name);
    button->setFixedSize(side + ui::Sizes::hPx(1.6), side + ui::Sizes::hPx(1.6));
    QObject::connect(button, &QAbstractButton::clicked, parent, std::move(action));
    return button;
}

// The wallet's total in dollars; while none of its balances is stored, that
// it is being read or could not be (never "$0").
QString totalOf(const HomeController &controller, qint64 walletId)
{
    if (const std::optional<QString> total = controller.walletTotal(walletId))
        return *total;
    // A non-empty failure text means the read ended badly; without one the balance counts as still
    // being read.
    return controller.balanceFailure(walletId).isEmpty() ? ui::kReadingValue : ui::kNotReadValue;
}
} // namespace

WalletCardItem::WalletCardItem(const Wallet &wallet, const QString &balance, QWidget *parent)
    : ui::TapArea({}, parent), m_wallet(wallet), m_balance(balance)
{
    setObjectName(QStringLiteral("walletCard"));
    setFixedHeight(cardHeight());
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_card = new ui::DesktopWalletCard(wallet.walletName, balance, wallet.walletAddress, wallet.walletPublicKey, true, true,
                                       QMargins(), this);
    // Presses land on this item and not on the card inside it, so one tap handler covers the whole
    // area.
    m_card->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->addWidget(m_card);
}

void WalletCardItem::setBalance(const QString &balance)
{
    if (balance == m_balance)
        return;
    m_balance = balance;
    m_card->setBalance(balance);
}

WalletView::WalletView(HomeController *controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("walletPane"));
    auto *column = new QVBoxLayout(this);
    // The bar ends where the other panes end.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ui::Sizes::hPx(1));

    m_headerSlot = new QVBoxLayout();
    m_headerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_headerSlot);

    // This call sets m_list to the layout inside the scroll area, so it must come before the first
    // use of m_list below.
    QScrollArea *scroll = home_parts::listScroll(QStringLiteral("walletList"), m_list, this);
    QWidget *content = scroll->widget();
    m_list->setSpacing(ui::Sizes::hPx(1));
    m_addAccount = new ui::NewWallet(
        [this] { m_controller->addWalletDialog(); }, QMargins(),
        QMargins(ui::Sizes::wPx(3), ui::Sizes::hPx(1.4), ui::Sizes::wPx(3), ui::Sizes::hPx(1.4)), content);
    m_addAccount->setObjectName(QStringLiteral("addAccount"));
    m_addAccount->setFixedHeight(cardHeight());
    // It starts at index 0 and is pushed down as refreshCards inserts cards from 0 on: with two
    // cards it stands at index 2.
    m_list->insertWidget(0, m_addAccount);
    column->addWidget(scroll, 1);

    auto *bar = new ui::FilledBox(brevane_theme::theme().colorScheme.surface, 10, this);
    bar->setObjectName(QStringLiteral("shortcutBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(0.4), ui::Sizes::wPx(2), ui::Sizes::hPx(0.4));
    row->addWidget(shortcut(
        AssetsImagesGen::node, QStringLiteral("nodeShortcut"), [this] { m_controller->openNode(); }, bar));
    row->addStretch(1);
    row->addWidget(shortcut(
        AssetsImagesGen::convert, QStringLiteral("convertShortcut"), [this] { m_controller->openConvert(); }, bar));
    row->addStretch(1);
    row->addWidget(shortcut(
        AssetsImagesGen::setting, QStringLiteral("settingShortcut"), [this] { m_controller->openSetting(); }, bar));
    column->addWidget(bar);

    // Last, because it fills m_headerSlot and m_list, which must exist by now.
    refresh();
}

void WalletView::refresh()
{
    refreshHeader();
    refreshCards();
}

void WalletView::refreshHeader()
{
    const QList<Chain> &chains = m_controller->chains();
    std::optional<Chain> shown = m_controller->selectedChain();
    if (!shown && !chains.isEmpty())
        shown = chains.first();
    // The test of m_header makes the first call build a header even without chains, when both
    // comparisons would already hold.
    if (m_header && shown == m_headerChain && chains == m_headerChains)
        return;
    m_headerChain = shown;
    m_headerChains = chains;
    // The old header may be the one whose menu is reporting the pick.
    if (m_header)
        m_header->deleteLater();
    m_header = new WalletHeader(
        shown, chains, [this](Chain chain) { m_controller->onNodeSelect(chain); }, this);
    m_headerSlot->addWidget(m_header);
}

// Wallets and keys are paired by index up to the end of the shorter list: 3 wallets with 2 keys
// give 2 cards. Each matched card is taken out of m_byKey, so what is left there after the loop
// belongs to no listed wallet and is discarded.
void WalletView::refreshCards()
{
    const QList<Wallet> &wallets = m_controller->wallets();
    const QList<WalletCardKeyRef> &keys = m_controller->walletCardKeys();
    const std::optional<Wallet> &selected = m_controller->selectedWallet();
    QList<WalletCardItem *> next;
    QHash<const WalletCardKey *, WalletCardItem *> byKey;
    for (int i = 0; i < wallets.size() && i < keys.size(); ++i) {
        const Wallet &wallet = wallets[i];
        const QString total = totalOf(*m_controller, wallet.id);
        // Null for a key without a card yet, which leads to a new card below.
        WalletCardItem *item = m_byKey.take(keys[i].get());
        if (item && !(item->wallet() == wallet)) {
            discard(item);
            item = nullptr;
        }
        if (!item) {
            item = new WalletCardItem(wallet, total, m_list->parentWidget());
            // Once a wallet is selected, only its card turns.
            if (selected && selected->id != wallet.id)
                item->card()->stopAnimation();
        }
        item->setBalance(total);
        keys[i]->bind(item->card());
        // Set again on kept cards too, because the handler holds the index: when the first of
        // three wallets goes, the card that was at 1 must report 0.
        item->setOnTap([controller = m_controller, wallet, i] { controller->onSelectWallet(wallet, i); });
        next.append(item);
        byKey.insert(keys[i].get(), item);
    }
    for (WalletCardItem *gone : std::as_const(m_byKey))
        discard(gone);
    m_byKey = byKey;
    // discard has already taken the dropped cards out of m_cards. Going from A, B, C to A, C
    // therefore compares equal here, and the layout is left alone.
    if (next == m_cards)
        return;
    // removeWidget only takes a card out of the layout and does not delete it, so the same widgets
    // can go back in their new order.
    for (WalletCardItem *item : std::as_const(m_cards))
        m_list->removeWidget(item);
    m_cards = next;
    for (int i = 0; i < m_cards.size(); ++i)
        m_list->insertWidget(i, m_cards[i]);
}

// Takes a card out of sight at once, though it is deleted later, and out of m_cards so that
// cards() no longer returns it. m_byKey is left to refreshCards, which takes the entry out or
// replaces the whole map.
void WalletView::discard(WalletCardItem *item)
{
    // Later: the tap that led here may still be running in it.
    m_list->removeWidget(item);
    m_cards.removeOne(item);
    item->hide();
    item->deleteLater();
}

/*
 * Builds the dialog's fixed frame of widgets once in the constructor and afterwards refills only
 * the parts that depend on state. An update from the controller runs refresh(), which computes one
 * Rows value, stops if it equals the one already drawn, and otherwise rebuilds the cards and
 * refills the amount holders. Taps go the other way: they start work on the controller and change
 * nothing here, so a new choice shows only once the controller signals `updated`. Holders live as
 * long as the dialog while the labels inside them are replaced, so a pointer to such a label must
 * not be kept across a redraw.
 */
#include "app/modules/nft/NftMintDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftLogTag.h"
#include "core/common/Async.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/LabelledRow.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

namespace {

// Hidden, it keeps its room: the dialog keeps its size when a row or the
// warning comes and goes.
void keepRoomWhenHidden(QWidget *widget)
{
    // sizePolicy() returns a copy, so the changed policy has to be set back to take effect.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// Empties a holder but keeps its layout for the next fill. The holder must already have a layout.
// Index 0 is taken repeatedly because each removal moves the remaining items down.
void clearHolder(QWidget *holder)
{
    QLayout *layout = holder->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater() leaves the widget a child of the holder until the event loop runs, so
            // it is hidden first; otherwise the old text could still be painted next to the new
            // one.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands over the item, and deleting a layout item does not delete its widget, so
        // the two are disposed of separately.
        delete item;
    }
}

// `amount` by the amount rule in `style`, then its ticker.
void showAmount(QWidget *holder, const QString &amount, const QString &ticker, const brevane_theme::TextStyle &style,
                const QString &prefix = QString())
{
    const auto &t = brevane_theme::theme();
    // Clearing first makes a repeated call replace the amount instead of adding a second one
    // beside it.
    clearHolder(holder);
    // The unchecked cast relies on the holder coming from amountHolder(), which installs a
    // QHBoxLayout.
    auto *layout = static_cast<QHBoxLayout *>(holder->layout());
    if (!prefix.isEmpty())
        layout->addWidget(ui::textLabel(prefix, style, holder), 0, Qt::AlignVCenter);
    ui::AmountView *value = ui::CUtil::fixedAmountView(amount, t.primaryTextTheme[TextRole::labelSmall], style, holder);
    value->setObjectName(QStringLiteral("amount"));
    // Maximum caps the amount at its size hint, so spare width in the holder opens no gap between
    // the digits and the ticker.
    value->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    layout->addWidget(value, 0, Qt::AlignVCenter);
    layout->addWidget(ui::textLabel(QLatin1Char(' ') + ticker, style, holder), 0, Qt::AlignVCenter);
}

// With no margins and no spacing, the separate widgets put in here read as one line of text; that
// is why the ticker and the prefix carry their own spaces.
QWidget *amountHolder(const QString &name, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(name);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return holder;
}

// A row: the label, a flexible gap, the amount holder.
QWidget *amountRow(const QString &label, const QString &name, QWidget *&holder, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    // The holder goes back to the caller through the reference, so that refresh() can refill it
    // long after the row was built.
    holder = amountHolder(name, nullptr);
    return ui::labelledRow(label, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), {holder}, parent);
}

} // namespace

NftMintDialog::NftMintDialog(NftController *controller, QWidget *parent) : ui::DialogCard(parent), m_controller(controller)
{
    const auto &t = brevane_theme::theme();
    setObjectName(QStringLiteral("nftMintDialog"));
    // The width is six tenths of the recorded one: 1000 gives 600. Fixing it here also makes
    // width() correct before the dialog is shown, which fitHeadline() needs during the first
    // refresh().
    setFixedWidth(qRound(ui::Sizes::recorded().width() * 0.6));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ui::Sizes::wPx(2.5), ui::Sizes::hPx(2), ui::Sizes::wPx(2.5), ui::Sizes::hPx(2));
    column->setSpacing(ui::Sizes::hPx(1));

    // 1. The title between an invisible icon's room and the close icon.
    auto *titleRow = new QHBoxLayout();
    // One size serves both the spacer and the close icon; if they differed, the title would drift
    // off the centre of the card.
    const int iconSide = ui::Sizes::hPx(2);
    titleRow->addSpacing(iconSide);
    auto *title = ui::textLabel(QStringLiteral("Mint NFT"), t.text(TextRole::titleLarge), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setAlignment(Qt::AlignCenter);
    titleRow->addWidget(title, 1);
    auto *close = new ui::IconButton(AssetsImagesGen::clear.resource(), iconSide, t.colorScheme.onSurface, this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QAbstractButton::clicked, this, [this] { closeLayer(); });
    titleRow->addWidget(close);
    column->addLayout(titleRow);

    // 2. The payment cards.
    column->addWidget(ui::textLabel(QStringLiteral("Mint By"), t.text(TextRole::labelLarge), this));
    // The cards get a layout of their own, so rebuildCards() can swap them without having to find
    // their place in the column again.
    m_cardsHolder = new QVBoxLayout();
    m_cardsHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_cardsHolder);

    // 3. The chosen price in large type.
    m_headline = amountHolder(QStringLiteral("mintHeadline"), this);
    column->addWidget(m_headline);
    column->addWidget(ui::textLabel(QStringLiteral("Membership Price"),
                                    t.text(TextRole::bodySmall).withWeight(300).withColor(t.colorScheme.onSurface), this));

    // 4. The balance of the chosen coin.
    column->addWidget(amountRow(QStringLiteral("Balance"), QStringLiteral("mintBalance"), m_balance, this));

    // 5. Price, fee and total.
    auto *box = new QWidget;
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(ui::Sizes::hPx(0.6));
    rows->addWidget(amountRow(QStringLiteral("Price"), QStringLiteral("mintPriceRow"), m_price, box));
    rows->addWidget(amountRow(QStringLiteral("Fee"), QStringLiteral("mintFeeRow"), m_fee, box));
    rows->addWidget(amountRow(QStringLiteral("Total Amount"), QStringLiteral("mintTotalRow"), m_total, box));
    // The label is empty because this row continues the total above it; showAmount() puts the "+ "
    // in front of the amount.
    m_plusRow = amountRow(QString(), QStringLiteral("mintPlusRow"), m_plus, box);
    keepRoomWhenHidden(m_plusRow);
    rows->addWidget(m_plusRow);
    column->addWidget(new ui::MainCard(box, {.margin = QMargins()}, this));

    // 6. The warning while the wallet cannot pay.
    auto *notice = new QWidget;
    auto *noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    auto *icon = new ui::IconButton(AssetsImagesGen::exclamationCircle.resource(), 20, t.colorScheme.error, notice);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    noticeRow->addWidget(icon);
    m_warningText = ui::textLabel(QString(), t.text(TextRole::bodyMedium).withColor(t.colorScheme.error), notice);
    m_warningText->setObjectName(QStringLiteral("mintWarningText"));
    noticeRow->addWidget(m_warningText, 1);
    m_warning = new ui::MainCard(notice, {.color = t.colorScheme.error, .margin = QMargins()}, this);
    m_warning->setObjectName(QStringLiteral("mintWarning"));
    keepRoomWhenHidden(m_warning);
    column->addWidget(m_warning);

    // 7. "Mint Now".
    m_mint = ui::filledButton(QStringLiteral("Mint Now"), t.colorScheme.primary, this);
    m_mint->setObjectName(QStringLiteral("mintConfirmButton"));
    // The click only starts the task. m_controller is a QPointer, so after the controller is
    // destroyed it reads as null and a click does nothing.
    connect(m_mint, &QPushButton::clicked, this, [this] {
        if (m_controller)
            async::startDetached(m_controller->mintNow(), kNftLogTag + QStringLiteral("Mint"));
    });
    column->addWidget(m_mint);

    // With the dialog as the receiver, Qt drops this connection when the dialog is destroyed.
    if (m_controller)
        connect(m_controller.data(), &Controller::updated, this, &NftMintDialog::refresh);
    // The first fill comes last because it writes to the holders, the warning and the button made
    // above. Without a controller it returns at once and the frame stays without cards and
    // amounts.
    refresh();
}

// The selected look is fixed when the card is built, so a change of choice needs a new card, not
// an update of this one. The card takes over `price`, which may therefore arrive without a parent.
QWidget *NftMintDialog::mintByView(const QString &ticker, QWidget *price, bool selected, std::function<void()> onTap,
                                   QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *card = new ui::TapArea(std::move(onTap), parent);
    card->setObjectName(QStringLiteral("mintBy") + ticker);
    card->setCursor(Qt::PointingHandCursor);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ui::Sizes::hPx(0.5));
    auto *top = new QHBoxLayout;
    top->addWidget(ui::textLabel(ticker, t.text(TextRole::titleMedium), inner));
    top->addStretch(1);
    auto *check = new ui::IconButton(AssetsImagesGen::checkCircle.resource(), 18, t.colorScheme.primary, inner);
    check->setObjectName(QStringLiteral("selectedMark"));
    // A button would take the mouse press itself; letting it through means a tap on the check mark
    // still reaches the TapArea.
    check->setAttribute(Qt::WA_TransparentForMouseEvents);
    keepRoomWhenHidden(check);
    // The hidden mark keeps its room, so the unselected card does not come out smaller than the
    // selected one.
    check->setVisible(selected);
    top->addWidget(check);
    column->addLayout(top);
    column->addWidget(ui::textLabel(QStringLiteral("Membership Price"),
                                    t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), inner));
    column->addWidget(price);
    // The chosen card shines in the primary colour, the other stays dim.
    auto *outer = new QVBoxLayout(card);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ui::MainCard(
        inner, {.color = selected ? t.colorScheme.primary : t.colorScheme.onSurface, .margin = QMargins()}, card));
    return card;
}

void NftMintDialog::rebuildCards()
{
    const auto &t = brevane_theme::theme();
    // A tap on a card can lead to this rebuild while that card's handler is still running, so the
    // old cards are hidden now and deleted only once control is back in the event loop.
    if (m_cards) {
        m_cards->hide();
        m_cards->deleteLater();
    }
    m_cards = new QWidget(this);
    auto *row = new QHBoxLayout(m_cards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ui::Sizes::wPx(2));
    const brevane_theme::TextStyle priceStyle = t.text(TextRole::labelLarge);
    QWidget *coinPrice = amountHolder(QStringLiteral("price"), nullptr);
    showAmount(coinPrice, m_rows.coinPrice, QStringLiteral("BRV"), priceStyle);
    // The handlers capture a guarded copy of the controller pointer instead of `this`, so they do
    // not depend on the dialog and do nothing once the controller is gone.
    QPointer<NftController> controller = m_controller;
    m_coinCard = mintByView(
        QStringLiteral("BRV"), coinPrice, m_rows.byCoin,
        [controller] {
            if (controller)
                async::startDetached(controller->onChangeMintBy(true), kNftLogTag + QStringLiteral("Mint By"));
        },
        m_cards);
    // This price is a finished text and may be a dash when there is no quote, so it goes into a
    // plain label, not through showAmount().
    auto *nodeTokenPrice = ui::textLabel(m_rows.nodeTokenPrice + QStringLiteral(" BRVN"), priceStyle);
    nodeTokenPrice->setObjectName(QStringLiteral("price"));
    m_nodeTokenCard = mintByView(
        QStringLiteral("BRVN"), nodeTokenPrice, !m_rows.byCoin,
        [controller] {
            // The amount is read from the controller at the moment of the tap, not from m_rows,
            // whose text is cut to 4 places. It is an optional and is empty while there is no
            // quote.
            if (controller)
                async::startDetached(controller->getApprovalForMint(controller->mintState().mintBRVNAmount),
                                     kNftLogTag + QStringLiteral("Mint By"));
        },
        m_cards);
    row->addWidget(m_coinCard, 1);
    row->addWidget(m_nodeTokenCard, 1);
    m_cardsHolder->addWidget(m_cards);
}

void NftMintDialog::refresh()
{
    if (!m_controller)
        return;
    const nft_mint_rules::Rows rows = nft_mint_rules::rows(m_controller->mintState(), m_controller->coinBalance(),
                                                           m_controller->nodeTokenBalance());
    // m_drawn covers the first run, when a result equal to the default m_rows must still be drawn.
    // After that an equal result returns before any widget is replaced.
    if (m_drawn && rows == m_rows)
        return;
    // This has to be stored before rebuildCards(), which reads m_rows and not the local value.
    m_rows = rows;
    m_drawn = true;
    const auto &t = brevane_theme::theme();
    rebuildCards();

    const brevane_theme::TextStyle headlineStyle = t.text(TextRole::headlineMedium);
    clearHolder(m_headline);
    // The old label is already on its way to deletion, so the pointer is dropped with it. It stays
    // null for a BRV payment, and fitHeadline() then has nothing to do.
    m_headlineText = nullptr;
    if (m_rows.byCoin) {
        showAmount(m_headline, m_rows.coinPrice, QStringLiteral("BRV"), headlineStyle);
    } else {
        m_headlineText = ui::textLabel(m_rows.nodeTokenPrice + QStringLiteral(" BRVN"), headlineStyle, m_headline);
        // Ignored lets the label be narrower than its text, so a long price does not push the
        // layout wider; the font is shrunk instead.
        m_headlineText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_headline->layout()->addWidget(m_headlineText);
        fitHeadline();
    }

    const brevane_theme::TextStyle rowStyle = t.text(TextRole::bodySmall);
    showAmount(m_balance, m_rows.balance, m_rows.ticker, rowStyle);
    if (m_rows.byCoin || m_rows.plusQuote) {
        // plusQuote is dereferenced only for BRVN, where the condition above has already shown
        // that it holds a value. It carries 18 places like the other amounts: a quote of 17.969
        // arrives as "17.969000000000000000", while the card shows "17.9690".
        showAmount(m_price, m_rows.byCoin ? m_rows.coinPrice : *m_rows.plusQuote, m_rows.ticker, rowStyle);
    } else {
        // No quote: no amount to show, never a 0.
        clearHolder(m_price);
        m_price->layout()->addWidget(ui::textLabel(m_rows.nodeTokenPrice + QStringLiteral(" BRVN"), rowStyle, m_price));
    }
    // The fee and the total are in BRV for both payments; what is due in BRVN appears only in the
    // plus row.
    showAmount(m_fee, m_rows.fee, QStringLiteral("BRV"), rowStyle);
    showAmount(m_total, m_rows.total, QStringLiteral("BRV"), rowStyle);
    // Without a quote the row keeps whatever it held before, which does not show because the row
    // is hidden right after.
    if (m_rows.plusQuote)
        showAmount(m_plus, *m_rows.plusQuote, QStringLiteral("BRVN"), rowStyle, QStringLiteral("+ "));
    m_plusRow->setVisible(m_rows.plusQuote.has_value());

    m_warningText->setText(m_rows.warning);
    // One flag drives both, so the warning is visible exactly when the button is disabled.
    m_warning->setVisible(!m_rows.canMint);
    m_mint->setEnabled(m_rows.canMint);
}

void NftMintDialog::fitHeadline()
{
    if (!m_headlineText)
        return;
    // The room comes from the dialog's own width and margins, because the label has no settled
    // width until the layout has run. A width of 600 with side margins of 20 leaves 560 pixels.
    const QMargins margins = layout()->contentsMargins();
    ui::shrinkToFit(m_headlineText, brevane_theme::theme().text(TextRole::headlineMedium).pixelSize, kMinHeadlinePx,
                    width() - margins.left() - margins.right());
}

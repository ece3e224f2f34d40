/*
 * Draws the controller's current NFT selection and sends clicks back to the controller. The panel
 * keeps no NFT data of its own: refresh() reads the controller, moves the width towards its
 * target, rebuilds the whole content when the detail revision or the listed flag differs from the
 * one last drawn, and then brings the action row in line with a held trade. A rebuild replaces one
 * content widget under the lasting outer layout, so pointers into the content are good for one
 * build. The chosen tab outlives it in m_detailTab. Both ends of the width change, open and
 * closed, are reported through onCloseDetailNFT().
 */
#include "app/modules/nft/detail/NftDetailPanel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/flows/HeldCancelButton.h"
#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftSizes.h"
#include "app/modules/nft/detail/NftTrxItemView.h"
#include "core/common/Async.h"
#include "core/i18n/AppTranslation.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/CachedImage.h"
#include "ui/widgets/FilledBox.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/IconTextButton.h"
#include "ui/widgets/NoData.h"
#include "ui/widgets/ShimmerText.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VerticalScroll.h"

using brevane_theme::TextRole;
using nft_detail::Action;
using nft_sizes::ofHeight;
using nft_sizes::ofWidth;

namespace {

// Shared by every panel in the process. Zero or less means that widths are set at once, without an
// animation.
int g_animationMs = 400;

// A small caption over a wrapping value, used for the Info texts and inside each Chip. The value
// label's object name is built from the caption, "Name" giving "nftInfo_Name", so two attributes
// with the same trait share one object name.
QWidget *labelled(const QString &label, const QString &value, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(ui::textLabel(label, t.text(TextRole::labelSmall).withColor(t.colorScheme.onSurface), box));
    QLabel *text = ui::textLabel(value, t.text(TextRole::labelMedium), box);
    text->setObjectName(QStringLiteral("nftInfo_") + label);
    text->setWordWrap(true);
    column->addWidget(text);
    return box;
}

// One attribute: its trait over its value, on a rounded surface-coloured box.
class Chip : public ui::FilledBox
{
public:
    // The trait serves as labelled()'s caption. The margins set here are part of the size hint by
    // which chips() decides where a line ends.
    Chip(const QString &trait, const QString &value, QWidget *parent)
        : ui::FilledBox(brevane_theme::theme().colorScheme.surface, 4, parent)
    {
        setObjectName(QStringLiteral("nftAttribute"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(ofWidth(2), ofHeight(1), ofWidth(2), ofHeight(1));
        layout->addWidget(labelled(trait, value, this));
    }
};

// Chips flowing left to right, wrapping at the panel's width.
QWidget *chips(const QList<nft_detail::Attribute> &attributes, int width, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    QHBoxLayout *row = nullptr;
    int used = 0;
    for (const nft_detail::Attribute &a : attributes) {
        auto *chip = new Chip(a.trait, a.value, box);
        // The gap to the next chip is counted with each chip, the last of a line included. With
        // width 300 and a gap of 10, chips of 130 count 140 each: two make 280 and stay together,
        // the third would make 420 and opens a new line.
        const int w = chip->sizeHint().width() + ofWidth(2);
        // The test for a null row gives the first chip a line even when that chip alone is wider
        // than the panel.
        if (!row || used + w > width) {
            row = new QHBoxLayout();
            row->setContentsMargins(0, ofHeight(0.6), 0, ofHeight(0.6));
            row->setSpacing(ofWidth(2));
            rows->addLayout(row);
            used = 0;
        }
        row->addWidget(chip);
        used += w;
    }
    // The stretch holds the chips of the last line to the left. With no attributes no line was
    // ever made, so row is still null here.
    if (row)
        row->addStretch(1);
    return box;
}

// The empty state on one line: the panel is wide enough, and a wrapped
// label in the centred column is cut after its first line.
QWidget *emptyState(const QString &text, QWidget *parent)
{
    auto *empty = new ui::NoData(text, false, parent);
    empty->label()->setWordWrap(false);
    return empty;
}

// A loading placeholder: the text is a run of full-block characters, so the shimmer runs over a
// solid bar, and the fixed size decides how much of it is seen, whatever the font's own measure.
QWidget *shimmerBar(int width, int height, QWidget *parent)
{
    auto *bar = new ui::ShimmerText(QStringLiteral("\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"),
                                    brevane_theme::theme().text(TextRole::labelSmall), parent);
    bar->setFixedSize(width, height);
    return bar;
}

} // namespace

// Starts closed: the width and m_target are both 0, so a first refresh() with nothing selected
// finds its target already met and starts no animation. The content is left to the first
// refresh().
NftDetailPanel::NftDetailPanel(NftController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("nftDetailPanel"));
    setFixedWidth(0);
    // The duration is read once here, while setTargetWidth() looks at g_animationMs on each call.
    // A zero set later therefore also stops an existing panel from animating; another length does
    // not reach it.
    m_animation->setDuration(g_animationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setFixedWidth(value.toInt()); });
    // Runs when an animation reaches its end, not when setTargetWidth() stops one halfway, so a
    // change of direction is reported once, for the final width.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        setFixedWidth(m_target);
        m_controller->onCloseDetailNFT();
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(ofWidth(2), 0, ofWidth(2), 0);
    m_layout = outer;
}

void NftDetailPanel::setAnimationMs(int ms)
{
    g_animationMs = ms;
}

// Moves the panel to a width and has the controller told on arrival. A repeated target returns
// early, so frequent refreshes neither restart a running animation nor report its end twice.
void NftDetailPanel::setTargetWidth(int width)
{
    if (width == m_target)
        return;
    m_target = width;
    m_animation->stop();
    // Without an animation no finished signal will come, so the width and the report to the
    // controller are both done here, before the call returns.
    if (g_animationMs <= 0) {
        setFixedWidth(width);
        m_controller->onCloseDetailNFT();
        return;
    }
    // Starts from the width reached so far, not from the old target: a panel closed when it is 300
    // wide on its way to 600 shrinks from 300 without a jump.
    m_animation->setStartValue(this->width());
    m_animation->setEndValue(width);
    m_animation->start();
}

// The order matters: the width goes first, because with animations off it calls onCloseDetailNFT()
// at once and the lines below must read the controller after that; showHeld() goes last, because a
// rebuild makes a new, enabled action row.
void NftDetailPanel::refresh()
{
    // The fraction becomes a percentage of the window's width: 0.5 gives ofWidth(50), and 0 closes
    // the panel.
    setTargetWidth(ofWidth(m_controller->detailWidthFraction() * 100));
    // The controller counts what the panel shows; whether the wallet may list
    // the token (Sell or not) comes with the lists.
    const bool listed = m_controller->mayBeListed(m_controller->nftId());
    // m_drawn forces the first build, since a controller still at revision 0 with an unlisted
    // token would match the members' starting values.
    if (!m_drawn || m_shownRevision != m_controller->detailRevision() || m_shownListed != listed) {
        m_drawn = true;
        m_shownRevision = m_controller->detailRevision();
        m_shownListed = listed;
        rebuild();
    }
    // Done on each refresh, also without a rebuild, so a trade that becomes held or is released
    // changes the row in place.
    showHeld();
}

// Switches the action row off and shows the reason while the controller gives a held-trade note;
// an empty note switches it on again.
void NftDetailPanel::showHeld()
{
    // Both are guarded pointers: they are null before the first selection, and turn null once the
    // old content is deleted and no new row was made.
    if (!m_actions || !m_heldNote)
        return;
    const QString note = m_controller->heldTradeNote();
    m_actions->setEnabled(note.isEmpty());
    // Faded while off (the badges draw no disabled look of their own).
    if (note.isEmpty() != (m_actions->graphicsEffect() == nullptr)) {
        // Reached only when the fade and the note disagree. A new note gets a new effect, a
        // cleared note passes null, which removes the effect, and an unchanged state leaves the
        // present one alone.
        QGraphicsOpacityEffect *shade = nullptr;
        if (!note.isEmpty()) {
            shade = new QGraphicsOpacityEffect(m_actions);
            shade->setOpacity(0.4);
        }
        m_actions->setGraphicsEffect(shade); // (deletes the one before)
    }
    ui::showNote(m_heldNote, note);
}

// Replaces everything inside the panel. Called from refresh() alone, which follows it with
// showHeld().
void NftDetailPanel::rebuild()
{
    // Keeps the user's tab, so metadata or transfers arriving later do not throw the panel back to
    // Info. While nothing is selected there is no tab bar and the last index stays.
    if (m_tabs)
        m_detailTab = m_tabs->currentIndex();
    // Deleted later: a rebuild may come from a click on one of its buttons.
    if (m_content) {
        // Hidden at once, because deletion waits for the event loop and the old content would
        // otherwise share the layout with the new one until then.
        m_content->hide();
        m_content->deleteLater();
    }
    // Cleared because the tab bar goes with the old content. Without a selection it stays null, so
    // callers of tabs() have to expect that.
    m_tabs = nullptr;
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_layout->addWidget(m_content);
    // With no token selected the panel keeps a blank content widget, which the next rebuild
    // replaces like any other.
    if (m_controller->nftId().isEmpty())
        return;
    const auto &t = brevane_theme::theme();

    auto *closeRow = new QHBoxLayout();
    closeRow->setContentsMargins(0, ofHeight(1), 0, ofHeight(1));
    closeRow->addStretch(1);
    auto *close = new ui::IconButton(AssetsImagesGen::clear.resource(), ofHeight(2), t.colorScheme.onSurface, m_content);
    close->setObjectName(QStringLiteral("nftDetailClose"));
    connect(close, &QAbstractButton::clicked, this, [this] { m_controller->hideDetailNFT(); });
    closeRow->addWidget(close);
    column->addLayout(closeRow);

    auto *picture = new QHBoxLayout();
    picture->setContentsMargins(ofWidth(6), 0, ofWidth(6), 0);
    // As wide as the panel within its padding: half the window less 2 %w and 6 %w on each side.
    picture->addWidget(new ui::NftImage(m_controller->nftImage(), ofHeight(10), double(ofWidth(34)), m_content));
    column->addLayout(picture);
    column->addSpacing(ofHeight(1));
    m_actions = actionRow();
    column->addWidget(m_actions);
    m_heldNote = ui::noteLabel(t.text(TextRole::labelSmall).withColor(AppColors::appGolden), QStringLiteral("nftHeldNote"),
                               m_content, Qt::AlignHCenter);
    column->addWidget(m_heldNote);
    // A child of the content and not of m_actions, so it stays usable when showHeld() disables
    // that row.
    column->addWidget(flows::heldCancelButton(m_controller->heldTradeForm(), QStringLiteral("nftHeldCancel"), m_content), 0,
                      Qt::AlignHCenter);
    // The note asks isListed(), the buttons ask mayBeListed(): while the listings are still
    // loading, Sell and Send can be withheld without claiming that the token is listed.
    if (const std::optional<QString> note = nft_detail::listedNote(m_controller->nftTab(),
                                                                   m_controller->isListed(m_controller->nftId()))) {
        column->addSpacing(ofHeight(1));
        QLabel *line = ui::textLabel(*note, t.text(TextRole::labelSmall).withColor(t.colorScheme.onSurface), m_content);
        line->setObjectName(QStringLiteral("nftListedNote"));
        line->setAlignment(Qt::AlignHCenter);
        line->setWordWrap(true);
        column->addWidget(line);
    }
    column->addSpacing(ofHeight(1));

    m_tabs = new QTabBar(m_content);
    // Chosen by click only: a focus frame would be drawn over the selected tab's text.
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->setObjectName(QStringLiteral("nftDetailTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->setFont(t.text(TextRole::labelLarge).font());
    m_tabs->setFixedHeight(ofHeight(4));
    // Unselected tabs have the same 2px bottom border, only transparent, so selecting one does not
    // shift its text. The second colour fills both places marked %2.
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { background: transparent; color: %1; padding: 0 14px;"
                                         " border: none; border-bottom: 2px solid transparent; }"
                                         "QTabBar::tab:selected { color: %2; border-bottom-color: %2; }")
                              .arg(t.colorScheme.onSurface.name(), t.colorScheme.primary.name()));
    m_tabs->addTab(QStringLiteral("Info"));
    m_tabs->addTab(QStringLiteral("Transactions"));
    column->addWidget(m_tabs);
    // Pages are added in the order of the tabs, because the tab index is used directly as the page
    // index.
    m_pages = new QStackedWidget(m_content);
    m_pages->addWidget(infoPage());
    m_pages->addWidget(transactionsPage());
    column->addWidget(m_pages, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    m_tabs->setCurrentIndex(m_detailTab);
    // Set directly as well, since currentChanged is not emitted when the index stays the same: for
    // tab 0, already current after the first addTab(), the connection above does nothing.
    m_pages->setCurrentIndex(m_detailTab);
}

// Makes one badge for each action nft_detail::actions() allows, in its order, centred between two
// stretches. The row may be empty, as for the For Sell tab with listing id "0", but it is still
// returned, so m_actions is set.
QWidget *NftDetailPanel::actionRow()
{
    auto *row = new QWidget(m_content);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ofWidth(4));
    layout->addStretch(1);
    // The click handlers keep this plain pointer, so the controller must outlive the buttons,
    // including those in old content that still waits for its deletion.
    NftController *c = m_controller;
    for (const Action action : nft_detail::actions(c->nftTab(), c->listingId(), c->mayBeListed(c->nftId()))) {
        const SvgGenImage *icon = nullptr;
        QString label;
        QColor color;
        QString name;
        std::function<void()> onTap;
        // Each action must set icon here, as it is dereferenced after the switch without a test. A
        // new Action value needs its own case.
        switch (action) {
        case Action::Sell:
            icon = &AssetsImagesGen::sellNft, label = QStringLiteral("Sell"), color = QColor::fromRgba(0xFF0ECB81);
            name = QStringLiteral("nftSellButton");
            // Selling and cancelling are coroutines, so they are started detached under a log
            // name; the other handlers are plain calls.
            onTap = [c] { async::startDetached(c->checkSellApproval(), QStringLiteral("NFT :: Sell")); };
            break;
        case Action::Send:
            icon = &AssetsImagesGen::sendNft, label = i18n::tr(QStringLiteral("send")), color = QColor::fromRgba(0xFF3B82F6);
            name = QStringLiteral("nftSendButton");
            onTap = [c] { c->onAskReceiverAddress(); };
            break;
        case Action::Rewards:
            icon = &AssetsImagesGen::claimReward, label = QStringLiteral("Rewards"), color = QColor::fromRgba(0xFFFFD33D);
            name = QStringLiteral("nftRewardsButton");
            onTap = [c] { c->openRewards(); };
            break;
        case Action::CancelSell:
            icon = &AssetsImagesGen::cancelNft, label = QStringLiteral("Cancel Sale"), color = QColor::fromRgba(0xFFF6465D);
            name = QStringLiteral("nftCancelSellButton");
            onTap = [c] { async::startDetached(c->onCancelDialog(), QStringLiteral("NFT :: Cancel")); };
            break;
        case Action::Buy:
            icon = &AssetsImagesGen::buyNft, label = QStringLiteral("Buy"), color = QColor::fromRgba(0xFF3B82F6);
            name = QStringLiteral("nftBuyButton");
            onTap = [c] { c->checkListingNFTStatus(); };
            break;
        }
        // The size of the other screens' action badges.
        const int side = ui::IconTextButton::actionIconPx();
        const int circle = ui::IconTextButton::actionCirclePx();
        auto *button = new ui::IconTextButton(icon->svg({.colorFilter = color, .height = side, .width = side}), label, color,
                                              circle, circle, std::move(onTap), std::nullopt, row);
        button->setObjectName(name);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return row;
}

// Has three states: no metadata file named gives the empty text, a file without a result gives
// placeholders, and a result gives its texts. The placeholders also stay when the address cannot
// be fetched, the request fails or the answer is not a JSON object, since the controller then
// holds no metadata.
QWidget *NftDetailPanel::infoPage()
{
    if (!m_controller->hasMetadata())
        return emptyState(QStringLiteral("NFT not contain metadata"), m_content);
    const auto &t = brevane_theme::theme();
    QScrollArea *scroll = ui::verticalScroll(m_content);
    auto *page = new QWidget(scroll);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, ofHeight(1), 0, 0);
    column->setSpacing(ofHeight(1));
    const std::optional<nft_detail::Metadata> &metadata = m_controller->nftMetadata();
    if (!metadata) {
        // Placeholders in the same places while the metadata is loading.
        for (const QString &label : {QStringLiteral("Name"), QStringLiteral("Description")}) {
            column->addWidget(ui::textLabel(label, t.text(TextRole::labelSmall), page));
            column->addWidget(shimmerBar(ofWidth(20), ofHeight(1.4), page));
        }
        column->addWidget(ui::textLabel(QStringLiteral("Attributes"), t.text(TextRole::labelSmall), page));
        auto *row = new QHBoxLayout();
        row->addWidget(shimmerBar(ofWidth(16), ofHeight(4), page));
        row->addWidget(shimmerBar(ofWidth(16), ofHeight(4), page));
        row->addStretch(1);
        column->addLayout(row);
    } else {
        // Each block appears only if the document has its key, so a missing name leaves no empty
        // caption.
        if (metadata->name)
            column->addWidget(labelled(QStringLiteral("Name"), *metadata->name, page));
        if (metadata->description)
            column->addWidget(labelled(QStringLiteral("Description"), *metadata->description, page));
        if (metadata->attributes) {
            column->addWidget(ui::textLabel(QStringLiteral("Attributes"), t.text(TextRole::labelSmall), page));
            // 46 is the room inside the outer margins: half the window, 50, less 2 on each side.
            // "attributes" that is not an array arrives as an empty list and gives the caption
            // over an empty box.
            column->addWidget(chips(*metadata->attributes, ofWidth(46), page));
        }
    }
    column->addSpacing(ofHeight(4));
    column->addStretch(1);
    // Handed over after its layout is filled; from here on the scroll area owns the page.
    scroll->setWidget(page);
    return scroll;
}

// The controller clears the transfers on each selection, so the empty text also stands for a
// request that is still running or has failed.
QWidget *NftDetailPanel::transactionsPage()
{
    const QList<nft_detail::TrxItem> &items = m_controller->nftTransfers();
    if (items.isEmpty())
        return emptyState(i18n::tr(QStringLiteral("no_transactions")), m_content);
    QScrollArea *scroll = ui::verticalScroll(m_content);
    auto *page = new QWidget(scroll);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, ofHeight(1), 0, 0);
    column->setSpacing(ofHeight(1));
    // The first non-debug chain's explorer, whatever chain the screen is on.
    const QString explorer = m_controller->chains().isEmpty()
                                 ? QString()
                                 : m_controller->chains().first().blockExplorerUrl.value_or(QString());
    for (int i = 0; i < items.size(); ++i) {
        const nft_detail::TrxRow row = nft_detail::trxRow(i, items.at(i), explorer);
        // Copied for the handler, which outlives this turn of the loop and its row.
        const QString link = row.link;
        column->addWidget(new NftTrxItemView(
            row,
            [link] {
                // Rows without a link still take the tap, but nothing opens.
                if (!link.isEmpty())
                    CustomController::openLinks(link);
            },
            page));
    }
    column->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}

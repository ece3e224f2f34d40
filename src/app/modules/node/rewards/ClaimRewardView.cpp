/*
 * Draws a pane with two tabs: a claim history that grows page by page as it is scrolled, and a
 * refer report whose row widgets are made on demand. Both redraw on the controller's updated
 * signal and read their data from NodeRewards. They remember what they last drew (generation, row
 * counts, footer state, report revision), so an update that changes nothing rebuilds no cards.
 * Showing or scrolling the history only asks for a page; its rows are picked up by a later redraw.
 * Within a redraw, restart() has to come before drawRows() and drawFooter(), because it makes the
 * layouts they fill.
 */
#include "app/modules/node/rewards/ClaimRewardView.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/flows/ReadWait.h"
#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "app/modules/node/wallets/NodePaneParts.h"
#include "core/common/Async.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/dialogs/Flickr.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/NoData.h"
#include "ui/widgets/ReadNote.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VerticalScroll.h"
#include "ui/widgets/VisibleRowsView.h"

using brevane_theme::TextRole;
using Shown = node_rewards::ClaimPaging::Shown;

namespace {

const QString kNoClaimHistory = QStringLiteral("No Claim History");
const QString kReadingHistory = QStringLiteral("Reading the claim history.");
// This text and the next are the subjects handed to failureText(): this one when the first page
// failed, the other when a later page did and rows are already on screen.
const QString kHistory = QStringLiteral("The claim history");
const QString kMoreHistory = QStringLiteral("More of the claim history");
// The values are page indexes of m_referPages, so their order has to match the order in which the
// constructor inserts the pages.
enum ReferPage { kReferLoading, kReferEmpty, kReferList };

QWidget *rowCard(QWidget *parent)
{
    auto *card = new ui::TapArea({}, parent);
    // Style sheets spell a namespaced class with "--" for "::", hence the selector ui--TapArea.
    // Naming the class also keeps the background and the radius off the labels and buttons inside
    // the card.
    card->setStyleSheet(QStringLiteral("ui--TapArea, TapArea { background: %1; border-radius: 6px; }")
                            .arg(brevane_theme::theme().colorScheme.surface.name()));
    // A QWidget subclass does not paint a style sheet background by itself unless this attribute
    // is set.
    card->setAttribute(Qt::WA_StyledBackground, true);
    return card;
}

// Cells show names, dates and hashes from data, so they are plain text and markup in them stays
// visible as characters. Callers give just the horizontal alignment; the vertical centring is
// added here.
QLabel *cell(const QString &text, TextRole role, QWidget *parent, Qt::Alignment align = Qt::AlignLeft)
{
    QLabel *label = ui::textLabel(text, brevane_theme::theme().text(role), parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

QWidget *claimItem(const node_rewards::ClaimRow &row, QWidget *parent)
{
    // The cast holds because rowCard() creates a TapArea; if that function returns another widget
    // type, this line has to change with it.
    auto *card = static_cast<ui::TapArea *>(rowCard(parent));
    card->setObjectName(QStringLiteral("claimItem"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1), ui::Sizes::wPx(2), ui::Sizes::hPx(1));
    // Each line its own pair, left and right: a line is as wide as its own
    // two texts, so the card fits the narrow pane beside its scroll bar.
    const auto line = [column](QLabel *left, QLabel *right) {
        auto *pair = new QHBoxLayout();
        pair->setSpacing(ui::Sizes::wPx(1));
        pair->addWidget(left);
        pair->addStretch(1);
        pair->addWidget(right);
        column->addLayout(pair);
    };
    line(cell(row.position, TextRole::labelLarge, card), cell(row.date, TextRole::bodySmall, card, Qt::AlignRight));
    line(cell(QStringLiteral("Trx Hash"), TextRole::bodySmall, card),
         cell(QStringLiteral("Claim Reward"), TextRole::bodySmall, card, Qt::AlignRight));
    QLabel *hash = cell(row.hash, TextRole::bodyMedium, card);
    hash->setObjectName(QStringLiteral("claimHash"));
    QLabel *reward = cell(row.reward, TextRole::bodyMedium, card, Qt::AlignRight);
    reward->setObjectName(QStringLiteral("claimReward"));
    line(hash, reward);
    // The link is copied because the row is a temporary of the caller, gone long before the card
    // is tapped. A row without a link gets neither a hand cursor nor an action.
    const QString link = row.link;
    if (!link.isEmpty()) {
        card->setCursor(Qt::PointingHandCursor);
        card->setOnTap([link] { CustomController::openLinks(link); });
    }
    return card;
}

// Lays a refer row out on a grid of three columns. The name is under its title in column 0 and the
// price in column 1, the date spans columns 1 and 2 of the top row, and the claim button spans the
// two lower rows in column 2.
QWidget *referItem(const node_rewards::ReferRow &row, std::function<void()> onClaim, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    QWidget *card = rowCard(parent);
    card->setObjectName(QStringLiteral("referItem"));
    auto *grid = new QGridLayout(card);
    grid->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1), ui::Sizes::wPx(2), ui::Sizes::hPx(1));
    grid->addWidget(cell(row.position, TextRole::labelLarge, card), 0, 0);
    QLabel *date = cell(row.date, TextRole::bodySmall, card, Qt::AlignRight);
    date->setObjectName(QStringLiteral("referDate"));
    grid->addWidget(date, 0, 1, 1, 2);
    grid->addWidget(cell(QStringLiteral("Node Name"), TextRole::bodySmall, card), 1, 0);
    QLabel *priceTitle = cell(QStringLiteral("Price"), TextRole::bodySmall, card);
    priceTitle->setObjectName(QStringLiteral("referPriceTitle"));
    grid->addWidget(priceTitle, 1, 1);
    // Every row has the same columns: the price's is as wide on every row
    // and the name takes what it and the claim button leave, both cut to
    // fit, so "Price" stands in one place and no text widens the card.
    const auto &bodyMedium = t.text(TextRole::bodyMedium);
    auto *name = new node_panes::ElidedLine(row.name, bodyMedium.font(), bodyMedium.color, card);
    name->setObjectName(QStringLiteral("referName"));
    grid->addWidget(name, 2, 0);
    auto *price = new node_panes::ElidedLine(row.price, bodyMedium.font(), bodyMedium.color, card);
    price->setObjectName(QStringLiteral("referPrice"));
    grid->addWidget(price, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(1, ui::Sizes::wPx(11));
    auto *claim = new QPushButton(row.claimed ? QStringLiteral("Claimed") : QStringLiteral("Claim"), card);
    claim->setObjectName(QStringLiteral("referClaim"));
    // A claimed row stays off even if claimEnabled is set, and an unclaimed one waits for that
    // flag.
    claim->setEnabled(!row.claimed && row.claimEnabled);
    // The claimed style has no disabled rule, so the button keeps its quiet look while off; the
    // unclaimed style needs one to tell waiting from ready. The side padding of 12px is counted
    // twice in the fixed width below, so the two have to change together.
    claim->setStyleSheet(
        row.claimed ? QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 4px 12px; }")
                          .arg(t.colorScheme.surface.name(), t.colorScheme.onSurface.name())
                    : QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px; padding: 4px 12px; }"
                                     " QPushButton:disabled { background: %2; color: %3; }")
                          .arg(t.colorScheme.primary.name(), t.colorScheme.outline.name(), t.colorScheme.onSurface.name()));
    // As wide as its longest label, whichever it shows.
    claim->setFixedWidth(claim->fontMetrics().horizontalAdvance(QStringLiteral("Claimed")) + 2 * 12 + 2);
    // The state is fixed when the card is made: a row that becomes claimable later needs a new
    // card to get its click handler.
    if (claim->isEnabled())
        QObject::connect(claim, &QPushButton::clicked, card, [onClaim] { onClaim(); });
    grid->addWidget(claim, 1, 2, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    return card;
}

// The child is moved into the new box, whatever parent it had, so a widget made with a null parent
// is owned from here on.
QWidget *centred(QWidget *child, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->addStretch(1);
    child->setParent(box);
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

QWidget *loadingBox(QWidget *parent)
{
    // The radius is half the side, which turns the square into a disc: a side of 42 gives a radius
    // of 21.
    const int side = ui::Sizes::hPx(4.2);
    auto *box = new QWidget(parent);
    box->setFixedSize(side, side);
    box->setAttribute(Qt::WA_StyledBackground, true);
    box->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                           .arg(brevane_theme::theme().colorScheme.onSurface.name())
                           .arg(side / 2));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::Flickr(ui::Sizes::h(2.2), box), 0, Qt::AlignCenter);
    return box;
}

// The name also serves as the mark of the footer last drawn. No listed state gives an empty name,
// so the m_state cleared by restart() matches none of them and the footer is drawn anew.
QString stateName(Shown shown)
{
    switch (shown) {
    case Shown::FirstLoading:
        return QStringLiteral("firstLoading");
    case Shown::FirstFailed:
        return QStringLiteral("firstFailed");
    case Shown::Empty:
        return QStringLiteral("empty");
    case Shown::Rows:
        return QStringLiteral("rows");
    case Shown::NextLoading:
        return QStringLiteral("nextLoading");
    case Shown::NextFailed:
        return QStringLiteral("nextFailed");
    case Shown::End:
        return QStringLiteral("end");
    }
    return {};
}

} // namespace

// ---- the paged list ----

PaginationListView::PaginationListView(NodeController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("claimHistory"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The rows take the pane's width; a narrow pane never scrolls sideways.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_scroll);
    // The next page is asked for shortly before the end is reached. If hPx(5) is 40 and the
    // maximum is 1000, each move to 960 or beyond asks.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= m_scroll->verticalScrollBar()->maximum() - ui::Sizes::hPx(5))
            askIfWanted(true);
    });

    if (controller)
        connect(controller, &Controller::updated, this, &PaginationListView::redraw);
    // The list is not visible yet, so the request that redraw() makes for an empty list is dropped
    // by askIfWanted(); showEvent() makes it later.
    redraw();
}

void PaginationListView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    askIfWanted(false);
}

// Lets requests through only while the list is on screen, so a history hidden behind the other tab
// reads no pages. It does not check whether a read is already running, and scrolling can call it
// many times in a row, so claimPageWanted() has to bear repeated calls.
void PaginationListView::askIfWanted(bool atEnd)
{
    if (m_controller && isVisible())
        m_controller->rewards()->claimPageWanted(atEnd);
}

QString PaginationListView::state() const
{
    return m_state;
}

// Gives the cards in drawn order, or an empty list while restart() has not yet made the rows
// layout.
QList<QWidget *> PaginationListView::items() const
{
    QList<QWidget *> items;
    for (int i = 0; m_rows && i < m_rows->count(); ++i)
        if (QWidget *item = m_rows->itemAt(i)->widget())
            items.append(item);
    return items;
}

void PaginationListView::redraw()
{
    if (!m_controller)
        return;
    const node_rewards::ClaimPaging &paging = m_controller->rewards()->claimPaging();
    // A changed generation means the paging began a new list, so cards and counts of the old one
    // cannot be carried on.
    if (paging.generation() != m_drawnGeneration)
        restart();
    drawRows();
    drawFooter();
    // A refreshed list on screen asks for its first page again at once; a
    // list whose end is in sight (too short to scroll) asks for the next.
    if (paging.rows().isEmpty())
        askIfWanted(false);
    else
        QTimer::singleShot(0, this, [this] {
            // This runs a turn later, when the scroll range has settled, and is dropped if the
            // list is destroyed first. A list shorter than the pane has maximum 0 and value 0,
            // which passes the test, so short pages keep being followed by the next until the pane
            // fills or the paging wants no more.
            QScrollBar *bar = m_scroll->verticalScrollBar();
            if (bar->value() >= bar->maximum() - ui::Sizes::hPx(5))
                askIfWanted(true);
        });
}

// Replaces the whole scrolled content and resets the drawn marks, so that drawRows() starts from
// row 0. The caller has checked m_controller.
void PaginationListView::restart()
{
    m_drawnGeneration = m_controller->rewards()->claimPaging().generation();
    m_drawnRows = 0;
    m_drawnPrepended = 0;
    m_state.clear();
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ui::Sizes::hPx(1));
    m_rows = new QVBoxLayout();
    m_rows->setSpacing(ui::Sizes::hPx(1));
    column->addLayout(m_rows);
    m_footer = new QVBoxLayout();
    // The footer gets the stretch, so it takes the height the rows leave and a loading or empty
    // notice can stand in the middle of the pane.
    column->addLayout(m_footer, 1);
    m_content = content;
    // The scroll area owns its widget and deletes the previous one with its cards and layouts.
    // m_rows, m_footer and m_content therefore have to point to the new objects by now.
    m_scroll->setWidget(content); // the old content goes, and the list starts at its top
}

void PaginationListView::drawRows()
{
    NodeRewards *rewards = m_controller->rewards();
    const node_rewards::ClaimPaging &paging = rewards->claimPaging();
    const QList<QVariantMap> &rows = paging.rows();
    // prepended() is a running total, so the difference is what came on top since the last
    // drawing: a total of 7 with 5 drawn means 2 new rows. The test below compares counts and not
    // contents.
    const qsizetype onTop = paging.prepended() - m_drawnPrepended;
    if (onTop == 0 && rows.size() == m_drawnRows)
        return;
    const QString explorer = rewards->explorerBase();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Position and range have to be read before any card is added or removed, since the correction
    // at the end measures the growth against them.
    const int value = bar->value();
    const int before = bar->maximum();
    if (onTop > 0) {
        // New rows on top number every row anew: the cards are made again.
        while (QLayoutItem *item = m_rows->takeAt(0)) {
            // takeAt() hands over the layout item alone; the card stays a child of the content
            // until it is deleted too.
            delete item->widget();
            delete item;
        }
        // With the count at zero the loop below makes each card again. Without new rows on top it
        // makes just the tail: 20 drawn and 30 present gives cards for indexes 20 to 29.
        m_drawnRows = 0;
        m_drawnPrepended = paging.prepended();
    }
    // Rows that came after the drawn ones (the next page) are added under them.
    for (qsizetype i = m_drawnRows; i < rows.size(); ++i) {
        QWidget *card = claimItem(node_rewards::claimRow(rows.at(i), int(i), explorer), m_content);
        m_rows->addWidget(card);
        card->show(); // now, not at the next turn of the event loop: the layout below counts it
    }
    m_drawnRows = rows.size();
    // The scroll bar takes the rows' height now rather than at the next turn
    // of the event loop: a scrolled list keeps the rows in sight where they
    // are when rows went on top, and its end is where it is drawn.
    m_content->layout()->activate();
    m_scroll->setWidgetResizable(true); // sizes the rows' widget to them and sets the range
    // If the value was 300 and the maximum grew from 1000 to 1200, the new value is 300 + 200 =
    // 500 and the same rows stay in sight. A list at its very top is left at 0, so the new rows
    // are seen.
    if (onTop > 0 && value > 0)
        bar->setValue(value + (bar->maximum() - before));
}

// Shows what stands under the rows, or in their place when there are none: loading, failed or
// empty. It rebuilds only when the state changes, so a running loading animation is not restarted
// by unrelated updates.
void PaginationListView::drawFooter()
{
    const Shown shown = m_controller->rewards()->claimPaging().shown();
    if (stateName(shown) == m_state)
        return;
    m_state = stateName(shown);
    // The old footer may include a stretch, whose item has no widget; deleting the null pointer
    // then does nothing.
    while (QLayoutItem *item = m_footer->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    switch (shown) {
    case Shown::FirstLoading: {
        auto *reading = new QWidget(m_content);
        auto *column = new QVBoxLayout(reading);
        column->addStretch(1);
        column->addWidget(loadingBox(reading), 0, Qt::AlignHCenter);
        column->addWidget(ui::textLabel(kReadingHistory, brevane_theme::theme().text(TextRole::bodySmall), reading), 0,
                          Qt::AlignHCenter);
        column->addStretch(1);
        m_footer->addWidget(reading, 1);
        break;
    }
    case Shown::FirstFailed:
    case Shown::NextFailed: {
        // Not read is not "No Claim History": it says why, and reads the page again.
        auto *unread = new ui::ReadNote(
            QStringLiteral("claimHistoryUnread"),
            [this] {
                // The controller can be gone while the note is still on screen, so it is checked
                // at the click.
                if (m_controller)
                    m_controller->rewards()->claimReadAgain();
            },
            m_content, Qt::AlignHCenter);
        // A failed first page has the pane to itself and is centred in it. A failed later page
        // sits right under the rows already read, which stay usable.
        if (shown == Shown::FirstFailed)
            m_footer->addWidget(centred(unread, m_content), 1);
        else
            m_footer->addWidget(unread);
        // (Shown once in its place: a new parent hides a widget again.)
        const QString what = shown == Shown::FirstFailed ? kHistory : kMoreHistory;
        unread->setTexts(QString(), flows::ReadWait::failureText(what, m_controller->rewards()->claimPaging().error()));
        break;
    }
    case Shown::Empty:
        m_footer->addWidget(new ui::NoData(kNoClaimHistory, false, m_content), 1);
        break;
    case Shown::NextLoading:
        m_footer->addWidget(new ui::Flickr(ui::Sizes::w(6.8), m_content), 0, Qt::AlignHCenter);
        break;
    // The rows speak for themselves here, so the footer gets nothing but the stretch added below,
    // which holds the cards at the top.
    case Shown::End:
    case Shown::Rows:
        break;
    }
    // What follows rows stays right under them.
    if (shown != Shown::FirstLoading && shown != Shown::FirstFailed && shown != Shown::Empty)
        m_footer->addStretch(1);
}

// ---- the pane ----

ClaimRewardView::ClaimRewardView(NodeController *controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    const auto &t = brevane_theme::theme();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabBar(this);
    // Chosen by click only: a focus frame would be drawn over the selected tab's text.
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->setObjectName(QStringLiteral("rewardTabs"));
    m_tabs->addTab(QStringLiteral("Claim History"));
    m_tabs->addTab(QStringLiteral("Refer Report"));
    m_tabs->setExpanding(false);
    // The first arg() call takes two strings and fills %1 and %2 together, which leaves %3 for the
    // height.
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { background: transparent; color: %1; padding: 0 12px;"
                                         " height: %3px; }"
                                         " QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }")
                              .arg(t.colorScheme.onSurface.name(), t.colorScheme.primary.name())
                              .arg(ui::Sizes::hPx(4)));
    m_tabs->setDrawBase(false);
    layout->addWidget(m_tabs, 0, Qt::AlignLeft);

    m_pages = new QStackedWidget(this);
    m_history = new PaginationListView(controller, m_pages);
    m_pages->addWidget(m_history);

    m_referPage = new QWidget(m_pages);
    auto *referLayout = new QVBoxLayout(m_referPage);
    referLayout->setContentsMargins(0, 0, 0, 0);
    auto *notice = new QWidget();
    auto *noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    noticeRow->addWidget(new ui::IconButton(AssetsImagesGen::exclamationTriangle.resource(), 20, ui::kWarningColor, notice));
    auto *noticeText = ui::textLabel(QStringLiteral("The claim button will be enabled after 10 days from the date of "
                                                    "your successful referral."),
                                     t.text(TextRole::bodySmall), notice);
    noticeText->setWordWrap(true);
    noticeRow->addWidget(noticeText, 1);
    // The notice and the cards end where the claim history's cards end:
    // before the room of a scroll bar, shown or not.
    const int barRoom = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    auto *noticeRoom = new QHBoxLayout();
    // The refer list always shows its vertical scroll bar, so the right margin keeps the notice in
    // line with the cards beside that bar.
    noticeRoom->setContentsMargins(0, 0, barRoom, 0);
    noticeRoom->addWidget(new ui::MainCard(notice, {.color = ui::kWarningColor, .margin = QMargins()}, m_referPage));
    referLayout->addLayout(noticeRoom);
    m_referPages = new QStackedWidget(m_referPage);
    // insertWidget() appends when the index is beyond the current count, so the pages have to be
    // inserted in the order of ReferPage for the indexes to come true. The box is made without a
    // parent because centred() gives it one.
    m_referPages->insertWidget(kReferLoading, centred(loadingBox(nullptr), m_referPages));
    QScrollArea *empty = ui::verticalScroll(m_referPages);
    m_noRefer = new ui::NoData(QStringLiteral("No Refer"), false);
    m_noRefer->setObjectName(QStringLiteral("noRefer"));
    empty->setWidget(m_noRefer);
    empty->setWidgetResizable(true);
    m_referPages->insertWidget(kReferEmpty, empty);
    // Rows are identified by their nodeId, which lets the model match a new report's rows with the
    // ones it has.
    m_referModel = new ReferModel([](const node_rewards::ReferRow &row) { return row.nodeId; }, this);
    m_referList = new ui::VisibleRowsView(m_referPages);
    m_referList->setObjectName(QStringLiteral("referList"));
    m_referList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_referList->setModel(m_referModel);
    // A row's widget is made by referItemAt() when the view asks for it, so a long report does not
    // need a card for each row up front.
    m_referList->setRows([this](int row) { return referItemAt(row); }, [](int) { return 0; });
    m_referPages->insertWidget(kReferList, m_referList);
    referLayout->addWidget(m_referPages, 1);
    m_pages->addWidget(m_referPage);
    layout->addWidget(m_pages, 1);

    // The tab index is used directly as the page index, so tabs and pages have to be added in the
    // same order. The page left behind is hidden, which also stops the history's page requests.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    if (controller)
        connect(controller, &Controller::updated, this, &ClaimRewardView::redrawRefer);
    redrawRefer();
}

// The view's row widgets are the spacing boxes from referItemAt(), so the card is looked up by
// name inside each. Rows for which the view holds no widget are not in the result.
QList<QWidget *> ClaimRewardView::referItems() const
{
    QList<QWidget *> items;
    for (QWidget *row : m_referList->rowWidgets())
        if (auto *item = row->findChild<QWidget *>(QStringLiteral("referItem")))
            items.append(item);
    return items;
}

QWidget *ClaimRewardView::referItemAt(int index)
{
    const node_rewards::ReferRow &row = m_referModel->rowAt(index);
    QPointer<NodeController> node(m_controller);
    // The id is copied into the handler because the row reference belongs to the model, which may
    // have merged a newer report by the time of the click. The controller is guarded for the same
    // delay.
    auto onClaim = [node, id = row.nodeId] {
        if (node)
            async::startDetached(node->rewards()->onClaimRefer(id), kNodeLogTag + QStringLiteral("refer claim"));
    };
    // The card, spaced from the next one.
    auto *box = new QWidget;
    auto *spacing = new QVBoxLayout(box);
    spacing->setContentsMargins(0, 0, 0, ui::Sizes::hPx(1));
    spacing->addWidget(referItem(row, std::move(onClaim), box));
    return box;
}

void ClaimRewardView::redrawRefer()
{
    if (!m_controller)
        return;
    // Only a report whose rows changed is merged again; the screen's other
    // redraws (each node wallet's values in a balance run) leave it alone.
    const NodeRewards *rewards = m_controller->rewards();
    if (rewards->referRevision() != m_drawnRefer) {
        // The revision is noted before the merge starts, so updates that arrive while it runs do
        // not start it again for the same report.
        m_drawnRefer = rewards->referRevision();
        async::startDetached(showReferRows(rewards->referRows()), kNodeLogTag + QStringLiteral("refer rows"));
    }
    // The page is chosen on every update, outside the revision check, because loading can end or a
    // read can fail without any change in the rows.
    showReferPage();
}

void ClaimRewardView::showReferPage()
{
    const NodeRewards *rewards = m_controller->rewards();
    // Loading is tested first, so a report still being read is not shown as empty. The choice
    // rests on the rows in NodeRewards and not on the model, whose merge may still be running.
    m_referPages->setCurrentIndex(rewards->referNodesLoading()     ? kReferLoading
                                  : rewards->referRows().isEmpty() ? kReferEmpty
                                                                   : kReferList);
    // A report that did not come is not an empty one.
    const bool unread = m_controller->couldNotRead(NodeController::OpeningRead::ReferReport);
    m_noRefer->label()->setText(unread ? QStringLiteral("Your refer report could not be read.")
                                       : QStringLiteral("No Refer"));
}

// The rows are taken by value so that they live in the coroutine's frame. The caller starts this
// detached and returns, and a reference could outlast the list it refers to.
QCoro::Task<void> ClaimRewardView::showReferRows(QList<node_rewards::ReferRow> rows)
{
    // The merge is worked out on the work pool; a later report's merge wins.
    (void)co_await m_referModel->mergeRows(std::move(rows));
}

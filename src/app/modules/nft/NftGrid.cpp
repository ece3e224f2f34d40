/*
 * Lays out a token list as a grid of tiles and keeps the model behind it in step with that list. A
 * call to follow either places the changed tiles at once or sends a copy of the list to the work
 * pool, and the result is taken into the model when it returns. Both ways keep two indexes beside
 * the model, one from row to place and one from token to place, which must change together with
 * the rows. Signals from the model and the two read flags choose the page shown, while resizes
 * lead to layoutGrid, which fixes the size that makeTile gives new tiles.
 */
#include "app/modules/nft/NftGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/common/Async.h"
#include "ui/dialogs/Flickr.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/CachedImage.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/NoData.h"
#include "ui/widgets/ReadNote.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VisibleGridView.h"

using brevane_theme::TextRole;

namespace {
constexpr int kMargin = 12; // left and right of the grid
constexpr int kEdge = 10;   // above the first and below the last row

// Falls back to 1000 while no positive width is recorded, so that percentages taken from it never
// come out as zero sizes for that reason.
int windowWidth()
{
    return ui::Sizes::recorded().width() > 0 ? ui::Sizes::recorded().width() : 1000;
}
int windowHeight()
{
    return ui::Sizes::recorded().height() > 0 ? ui::Sizes::recorded().height() : 600;
}
// A percentage of the window's width, not of the grid's, rounded to the nearest pixel: 2.2 percent
// of 1000 is 22.
int ofWidth(double percent)
{
    return int(std::lround(windowWidth() * percent / 100.0));
}
int ofHeight(double percent)
{
    return int(std::lround(windowHeight() * percent / 100.0));
}
// At a window width of 1000 this gives 300, 20 and 12. The last is the margin that layoutGrid also
// hands to the view, so the width calculation and the view agree on it.
nft_rows::Grid gridRule()
{
    return {windowWidth() * 0.30, windowWidth() * 0.02, double(kMargin)};
}
} // namespace

// Sizes come from the window as recorded at construction and the text colours from the theme at
// that moment. The given width is fixed, so a tile does not stretch by itself.
NftTile::NftTile(const nft_rows::Tile &tile, int width, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_tile(tile), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("nftTile_") + tile.id);
    setCursor(Qt::PointingHandCursor);
    setFixedWidth(std::max(0, width));
    const auto &t = brevane_theme::theme();
    auto *column = new QVBoxLayout(this);
    const int side = ofWidth(2.2);
    const int topBottom = ofHeight(1);
    column->setContentsMargins(side, topBottom, side, topBottom);
    column->setSpacing(ofHeight(0.5));
    // The picture gets what the side margins leave: with a window 1000 wide, a tile of 300 leaves
    // 300 - 2 * 22 = 256, and a tile narrower than its margins leaves 0.
    column->addWidget(new ui::NftImage(tile.image, ofHeight(10), double(std::max(0, width - 2 * side)), this));
    const brevane_theme::TextStyle style = t.text(TextRole::bodySmall);
    // The price alone decides the layout: without one the label stands centred, with one the label
    // goes left and the price right. layoutGrid relies on this when it measures a sample.
    if (tile.price.isEmpty()) {
        QLabel *label = ui::textLabel(tile.label, style, this);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    } else {
        auto *row = new QHBoxLayout();
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(ui::textLabel(tile.label, style, this));
        row->addStretch(1);
        // The price by the amount rule, never cut to whole coins.
        const brevane_theme::TextStyle priceStyle = style.withColor(t.colorScheme.primary);
        auto *price = ui::CUtil::fixedAmountView(tile.price, t.text(TextRole::labelSmall).withColor(t.colorScheme.primary),
                                                 priceStyle, this);
        price->setObjectName(QStringLiteral("nftTilePrice"));
        row->addWidget(price);
        row->addWidget(ui::textLabel(QStringLiteral(" BRV"), priceStyle, this));
        column->addLayout(row);
    }
}

void NftTile::click()
{
    // The callback may be empty, as it is for the tile that layoutGrid builds just to measure.
    if (m_onTap)
        m_onTap();
}

void NftTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(card, brevane_theme::theme().colorScheme.surface);
}

void NftTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget where the press began, so the pointer may have left the
    // tile by now; dragging off before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
    QWidget::mouseReleaseEvent(event);
}

NftGrid::NftGrid(const QString &name, bool listingTab, OnTap onTap, std::function<void()> readAgain, QWidget *parent)
    : QWidget(parent), m_listingTab(listingTab), m_onTap(std::move(onTap))
{
    setObjectName(name);
    const auto &t = brevane_theme::theme();
    // Pages are added in the order of the enum in showPage, which selects them by index. Moving an
    // addWidget call here means moving its enum entry too.
    m_stack = new QStackedLayout(this);
    auto *empty = new ui::NoData(QStringLiteral("No NFT"), false, this);
    empty->setObjectName(QStringLiteral("noNft"));
    m_stack->addWidget(empty);
    auto *unreadPage = new QWidget(this);
    auto *unreadColumn = new QVBoxLayout(unreadPage);
    unreadColumn->setContentsMargins(0, 0, 0, ofHeight(4));
    auto *unreadEmpty = new ui::NoData(nft_rows::kNoneRead, false, unreadPage);
    unreadEmpty->setObjectName(QStringLiteral("noNftRead"));
    unreadColumn->addWidget(unreadEmpty, 1);
    QPushButton *again = ui::linkButton(ui::ReadNote::kReadAgain, t.text(TextRole::labelLarge).font(), QMargins(8, 4, 8, 4),
                                        unreadPage);
    again->setObjectName(name + QStringLiteral("ReadAgain"));
    connect(again, &QPushButton::clicked, this, [readAgain = std::move(readAgain)] {
        if (readAgain)
            readAgain();
    });
    unreadColumn->addWidget(again, 0, Qt::AlignHCenter);
    m_stack->addWidget(unreadPage);
    m_model = new TileModel([](const nft_rows::Tile &tile) { return tile.id; }, this);
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_unread = ui::textLabel(nft_rows::kSomeUnread, t.text(TextRole::labelMedium).withColor(t.colorScheme.error), page);
    m_unread->setObjectName(name + QStringLiteral("Unread"));
    m_unread->setAlignment(Qt::AlignHCenter);
    m_unread->setContentsMargins(0, ofHeight(1), 0, 0);
    // Must start hidden to match m_readFailed, which starts false: setReadFailed returns early
    // when the flag does not change and would not hide it.
    m_unread->hide();
    column->addWidget(m_unread);
    m_view = new ui::VisibleGridView(page);
    m_view->setObjectName(name + QStringLiteral("Tiles"));
    m_view->setModel(m_model);
    m_view->setCells([this](int index) { return makeTile(index); });
    column->addWidget(m_view, 1);
    m_stack->addWidget(page);
    auto *readingPage = new QWidget(this);
    auto *readingColumn = new QVBoxLayout(readingPage);
    readingColumn->addStretch(1);
    readingColumn->addWidget(new ui::Flickr(ofHeight(5), readingPage), 0, Qt::AlignHCenter);
    QLabel *reading = ui::textLabel(kReading, t.text(TextRole::bodyMedium).withColor(t.colorScheme.onSurface), readingPage);
    reading->setObjectName(QStringLiteral("nftReading"));
    readingColumn->addWidget(reading, 0, Qt::AlignHCenter);
    readingColumn->addStretch(1);
    m_stack->addWidget(readingPage);
    // The tiles are as wide as the viewport allows (less a scroll bar).
    m_view->viewport()->installEventFilter(this);
    // The page depends on whether the model has rows, so each kind of change to the row count
    // chooses it again. This covers both the tile by tile path and the whole merge.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &NftGrid::showPage);
    connect(m_model, &QAbstractItemModel::modelReset, this, &NftGrid::showPage);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &NftGrid::showPage);
}

void NftGrid::setReadFailed(bool failed)
{
    if (failed == m_readFailed)
        return;
    m_readFailed = failed;
    m_unread->setVisible(failed);
    showPage();
}

void NftGrid::setReading(bool reading)
{
    if (reading == m_reading)
        return;
    m_reading = reading;
    showPage();
}

void NftGrid::showPage()
{
    // The values are the indexes of the pages in m_stack. Tiles win over both flags, and a failed
    // read wins over one still under way, so a list with rows stays in sight while it is read
    // again.
    enum Page { NoNft, NoneRead, Tiles, Reading };
    m_stack->setCurrentIndex(!isEmpty() ? Tiles : m_readFailed ? NoneRead : m_reading ? Reading : NoNft);
}

NftGrid::~NftGrid()
{
    // Tens of thousands of rows and their places: freed here they held the
    // window as the screen closed.
    async::releaseOffThread(m_model->resetRows({}));
    async::releaseOffThread(std::exchange(m_placeOf, {}));
    async::releaseOffThread(std::exchange(m_places, {}));
}

void NftGrid::follow(const nft_lists::TileMap &list)
{
    // Kept even when the call returns just below, because the work under way ends by following
    // m_list again and so picks up what was skipped. m_known keeps a first list from being taken
    // as shown when its revision equals the initial 0.
    m_list = &list;
    if (m_working || (m_known && list.revision() == m_revision))
        return;
    if (m_known) {
        // Sized with the list while both are small (see TileMap::reserve).
        if (m_placeOf.size() < 1024 && list.capacity() > m_placeOf.capacity()) {
            m_placeOf.reserve(list.capacity());
            m_places.reserve(list.capacity());
        }
        // Each turn of a load changes a few hundred tiles at most: placed
        // one by one, in a pass over the changed ones only.
        if (const std::optional<QSet<QString>> changed = list.changedSince(m_revision)) {
            if (applyChanges(list, *changed)) {
                m_revision = list.revision();
                return;
            }
        }
    }
    showWhole(list);
}

bool NftGrid::applyChanges(const nft_lists::TileMap &list, const QSet<QString> &changed)
{
    // Every changed tile leaves the model and those still listed come back
    // at their place: a tile removed and added again moved to the end.
    QList<int> gone;
    for (const QString &id : changed) {
        const auto known = m_placeOf.constFind(id);
        if (known == m_placeOf.cend())
            continue;
        // m_places ascends in model order, so a binary search turns a place into a row: with
        // places 10, 25, 40, place 25 is row 1. m_places stays untouched until all rows are found,
        // since removing entries here would shift the later answers.
        gone.append(int(std::lower_bound(m_places.cbegin(), m_places.cend(), *known) - m_places.cbegin()));
        m_placeOf.erase(known);
    }
    // Highest rows first, so that dropping a run leaves the numbers of the runs still to come
    // valid. Rows 7, 6, 5, 2 become two calls: three rows from 5, then one row at 2.
    std::sort(gone.begin(), gone.end(), std::greater<>());
    for (int i = 0; i < gone.size();) {
        int run = 1;
        while (i + run < gone.size() && gone[i + run] == gone[i] - run)
            ++run;
        const int first = gone[i] - run + 1;
        m_model->dropRows(first, run);
        m_places.remove(first, run);
        i += run;
    }
    QList<std::pair<int, QString>> back;
    for (const QString &id : changed)
        if (const int at = list.indexOf(id); at >= 0)
            back.append({at, id});
    // Going up by list index, what belongs before a tile is already in place when its turn comes,
    // so its list index is also its model row. Indexes 3, 4, 9 give one run of two at 3 and
    // another of one at 9.
    std::sort(back.begin(), back.end());
    for (int i = 0; i < back.size();) {
        const int at = back[i].first;
        // A gap means the model lacks rows that the list has: index 9 cannot be filled when there
        // are only 5 rows. The model may be half changed by now, which showWhole makes good by
        // merging from the rows as they stand.
        if (at > m_model->rowCount())
            return false;
        QList<nft_rows::Tile> run;
        QList<qint64> places;
        while (i < back.size() && back[i].first == at + run.size()) {
            const QString &id = back[i].second;
            run.append(nft_rows::tile(list, id, m_listingTab));
            places.append(list.placeOf(id));
            m_placeOf.insert(id, places.last());
            ++i;
        }
        m_model->insertNewRows(at, run);
        // Opens the whole gap with zeros and then fills it, so the later entries move once per run
        // and not once per tile.
        m_places.insert(at, places.size(), 0);
        std::copy(places.cbegin(), places.cend(), m_places.begin() + at);
    }
    return m_model->rowCount() == list.size() && m_places.size() == list.size();
}

void NftGrid::showWhole(const nft_lists::TileMap &list)
{
    // While this is set, follow leaves the model alone. The merge is worked out against the rows
    // shown now and fits only if they are still the same when it is taken.
    m_working = true;
    const quint64 revision = list.revision();
    // A copy shares the list's data until either changes; the tiles of a
    // long list are worked out on the work pool and merged by key, so the
    // tiles that stayed keep their widgets.
    auto work = [copy = list, listingTab = m_listingTab, shown = m_model->shown()] {
        Whole whole = wholeOf(copy, listingTab);
        // The tiles are moved into the merge, so the Whole that comes back has an empty tiles
        // list; its places and placeOf are still filled.
        whole.merge = shown.merge(std::exchange(whole.tiles, {}));
        return whole;
    };
    QPointer<NftGrid> self = this;
    // A coroutine's parameters live in its frame, but a lambda's captures live in the lambda,
    // which is gone once showWhole returns. That is why everything is passed in and nothing
    // captured.
    auto show = [](QPointer<NftGrid> self, decltype(work) work, quint64 revision) -> QCoro::Task<void> {
        Whole whole = co_await async::offThread(std::move(work));
        // The grid may have been destroyed during the wait; the QPointer is then null and the
        // result is dropped.
        if (!self)
            co_return;
        self->m_model->take(std::move(whole.merge));
        async::releaseOffThread(std::exchange(self->m_placeOf, std::move(whole.placeOf)));
        self->m_places = std::move(whole.places);
        self->m_revision = revision;
        self->m_known = true;
        // Cleared after the model has taken the merge and before follow is called, which would
        // otherwise return at once.
        self->m_working = false;
        if (self->m_list)
            self->follow(*self->m_list); // what changed meanwhile
    };
    async::startDetached(show(self, std::move(work), revision), QStringLiteral("NFT :: Tiles"));
}

// Static and fed only by its arguments, so it can run on the work pool without touching the grid's
// members.
NftGrid::Whole NftGrid::wholeOf(const nft_lists::TileMap &list, bool listingTab)
{
    Whole whole;
    whole.tiles = nft_rows::tiles(list, listingTab);
    whole.places.reserve(list.size());
    whole.placeOf.reserve(list.size());
    for (const QString &id : list.keys()) {
        whole.places.append(list.placeOf(id));
        whole.placeOf.insert(id, whole.places.last());
    }
    return whole;
}

void NftGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutGrid();
}

bool NftGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport can change width while the grid does not, as when a scroll bar appears, so
    // resizeEvent alone would miss it.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        layoutGrid();
    return QWidget::eventFilter(watched, event);
}

void NftGrid::layoutGrid()
{
    const double available = m_view->viewport()->width() > 0 ? m_view->viewport()->width() : width();
    const nft_rows::Grid rule = gridRule();
    const int columns = nft_rows::columns(available, rule);
    // Rounded down, so 233.7 becomes 233 and a line of tiles does not outgrow the width worked out
    // for it.
    const int tileWidth = std::max(0, int(std::floor(nft_rows::tileWidth(available, columns, rule))));
    // Measuring builds a real tile, so it is done again only for a new width or when no height is
    // known yet.
    if (tileWidth != m_tileWidth || m_tileHeight == 0) {
        // Every tile is one height: measured on a tile of this tab's kind.
        nft_rows::Tile sample{QStringLiteral("0"), QString(), QStringLiteral("#0"),
                              m_listingTab ? QStringLiteral("0") : QString()};
        NftTile probe(sample, tileWidth, {});
        // The probe is never shown, so its style has to be applied by hand before the size hint is
        // read.
        probe.ensurePolished();
        m_tileHeight = probe.sizeHint().height();
    }
    m_columns = columns;
    m_tileWidth = tileWidth;
    const int vertical = ofHeight(1);
    m_view->setGrid({columns, QSize(tileWidth, m_tileHeight), int(std::lround(rule.spacing)), vertical,
                     QMargins(kMargin, kEdge, kMargin, kEdge + ofHeight(2))});
}

QWidget *NftGrid::makeTile(int index)
{
    const nft_rows::Tile &tile = m_model->rowAt(index);
    // The id is captured by copy because the reference points into the model, whose rows can
    // change while the tile's widget lives on.
    return new NftTile(tile, m_tileWidth, [this, id = tile.id] { m_onTap(id); });
}

QList<NftTile *> NftGrid::visibleTiles() const
{
    QList<NftTile *> out;
    for (QWidget *cell : m_view->cellWidgets())
        if (auto *tile = qobject_cast<NftTile *>(cell))
            out.append(tile);
    return out;
}

NftTile *NftGrid::showTile(int index)
{
    // Null when the view returns no widget for the index or one that is not an NftTile.
    return qobject_cast<NftTile *>(m_view->showCell(index));
}

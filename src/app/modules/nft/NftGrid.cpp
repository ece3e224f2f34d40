#include "app/modules/nft/NftGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/CachedImage.h"
#include "ui/widgets/NoData.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VisibleRowsView.h"

using brevane_theme::TextRole;

namespace {
constexpr int kMargin = 12; // left and right of the grid
constexpr int kEdge = 10;   // above the first and below the last row

int windowWidth()
{
    return ui::Sizes::recorded().width() > 0 ? ui::Sizes::recorded().width() : 1000;
}
int windowHeight()
{
    return ui::Sizes::recorded().height() > 0 ? ui::Sizes::recorded().height() : 600;
}
int ofWidth(double percent)
{
    return int(std::lround(windowWidth() * percent / 100.0));
}
int ofHeight(double percent)
{
    return int(std::lround(windowHeight() * percent / 100.0));
}
nft_rows::Grid gridRule()
{
    return {windowWidth() * 0.30, windowWidth() * 0.02, double(kMargin)};
}
} // namespace

NftTile::NftTile(const nft_rows::Tile &tile, int width, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_tile(tile), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("nftTile_") + tile.id);
    setCursor(Qt::PointingHandCursor);
    setFixedWidth(width);
    const auto &t = brevane_theme::theme();
    auto *column = new QVBoxLayout(this);
    const int side = ofWidth(2.2);
    const int topBottom = ofHeight(1);
    column->setContentsMargins(side, topBottom, side, topBottom);
    column->setSpacing(ofHeight(0.5));
    column->addWidget(new ui::NftImage(tile.image, ofHeight(10), double(width - 2 * side), this));
    const brevane_theme::TextStyle style = t.text(TextRole::bodySmall);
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
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
    QWidget::mouseReleaseEvent(event);
}

NftGrid::NftGrid(const QString &name, OnTap onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap))
{
    setObjectName(name);
    m_stack = new QStackedLayout(this);
    auto *empty = new ui::NoData(QStringLiteral("No NFT"), false, this);
    empty->setObjectName(QStringLiteral("noNft"));
    m_stack->addWidget(empty);
    m_model = new RowModel([](const nft_rows::GridRow &row) { return row.index; }, this);
    m_list = new ui::VisibleRowsView(this);
    m_list->setObjectName(name + QStringLiteral("Rows"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setModel(m_model);
    m_list->setRows([this](int row) { return makeRow(row); },
                    [this](int row) { return (row == 0 ? 1 : 0) | (m_model->rowAt(row).last ? 2 : 0); });
    m_stack->addWidget(m_list);
}

void NftGrid::setTiles(QList<nft_rows::Tile> tiles)
{
    m_tiles = std::move(tiles);
    layoutRows();
}

void NftGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutRows();
}

void NftGrid::layoutRows()
{
    m_stack->setCurrentIndex(m_tiles.isEmpty() ? 0 : 1);
    const double available = m_list->viewport()->width() > 0 ? m_list->viewport()->width() : width();
    const nft_rows::Grid rule = gridRule();
    const int columns = nft_rows::columns(available, rule);
    const int tileWidth = int(std::floor(nft_rows::tileWidth(available, columns, rule)));
    if (columns != m_columns || tileWidth != m_tileWidth) {
        m_columns = columns;
        m_tileWidth = tileWidth;
        m_model->setRows({}); // every row is made again at the new width
    }
    m_model->setRows(nft_rows::gridRows(m_tiles, m_columns));
}

QWidget *NftGrid::makeRow(int row)
{
    const nft_rows::GridRow &gridRow = m_model->rowAt(row);
    auto *widget = new QWidget();
    auto *layout = new QHBoxLayout(widget);
    const int vertical = ofHeight(1);
    const bool first = row == 0;
    const bool last = gridRow.last;
    // The grid's edge above the first and below the last row; the vertical
    // spacing between rows is split over the two rows it separates.
    layout->setContentsMargins(kMargin, first ? kEdge : vertical / 2, kMargin,
                               last ? kEdge + ofHeight(2) : vertical - vertical / 2);
    layout->setSpacing(int(std::lround(gridRule().spacing)));
    for (const nft_rows::Tile &tile : gridRow.tiles) {
        const QString id = tile.id;
        layout->addWidget(new NftTile(
            tile, m_tileWidth, [this, id] { m_onTap(id); }, widget));
    }
    layout->addStretch(1);
    return widget;
}

QList<NftTile *> NftGrid::visibleTiles() const
{
    QList<NftTile *> out;
    for (QWidget *row : m_list->rowWidgets())
        out.append(row->findChildren<NftTile *>(QString(), Qt::FindDirectChildrenOnly));
    return out;
}

#pragma once
// One tab of the NFT screen: "No NFT" when its list is empty, else a
// scrolling grid of tiles, 2 to 5 per row as the width allows. Only the rows
// in sight have widgets (ui::VisibleRowsView over a keyed model of rows).
#include <QList>
#include <QWidget>

#include <functional>

#include "app/modules/nft/NftRows.h"
#include "ui/widgets/KeyedListModel.h"

class QStackedLayout;
namespace ui {
class TapArea;
class VisibleRowsView;
} // namespace ui

// A tile: the picture over "#<id>" (and the price on the listing tabs); a
// tap anywhere on it selects the NFT.
class NftTile : public QWidget
{
    Q_OBJECT
public:
    NftTile(const nft_rows::Tile &tile, int width, std::function<void()> onTap, QWidget *parent = nullptr);
    const nft_rows::Tile &tile() const { return m_tile; }
    void click(); // as a tap does

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    nft_rows::Tile m_tile;
    std::function<void()> m_onTap;
};

class NftGrid : public QWidget
{
    Q_OBJECT
public:
    using OnTap = std::function<void(const QString &id)>;

    NftGrid(const QString &name, OnTap onTap, QWidget *parent = nullptr);

    void setTiles(QList<nft_rows::Tile> tiles);
    bool isEmpty() const { return m_tiles.isEmpty(); }
    int columns() const { return m_columns; }
    // The tiles in sight, in order.
    QList<NftTile *> visibleTiles() const;
    ui::VisibleRowsView *rowsView() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutRows();
    QWidget *makeRow(int row);

    using RowModel = ui::KeyedListModel<nft_rows::GridRow, int>;
    OnTap m_onTap;
    QStackedLayout *m_stack;
    RowModel *m_model;
    ui::VisibleRowsView *m_list;
    QList<nft_rows::Tile> m_tiles;
    int m_columns = 2;
    int m_tileWidth = 0;
};

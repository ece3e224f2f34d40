#include "app/modules/nft/NftRows.h"

namespace nft_rows {

std::optional<QString> priceText(qint64 mintPrice)
{
    if (mintPrice == 0)
        return std::nullopt;
    return QString::number(mintPrice) + QStringLiteral(" BRV");
}

std::optional<QString> stockText(std::optional<qint64> stock)
{
    if (!stock)
        return std::nullopt;
    return QString::number(*stock) + QStringLiteral(" Left");
}

QList<Tile> tiles(const nft_lists::TileMap &list, bool listingTab)
{
    QList<Tile> out;
    for (const QString &id : list.keys()) {
        Tile tile{id, list.image(id), QStringLiteral("#") + id, {}};
        if (listingTab)
            if (const auto listing = list.listing(id))
                tile.price = coinText(listing->price);
        out.append(tile);
    }
    return out;
}

int columns(double width, const Grid &grid)
{
    int n = 2;
    while (n < 5 && (n + 1) * grid.minTileWidth + n * grid.spacing + 2 * grid.margin <= width)
        ++n;
    return n;
}

double tileWidth(double width, int columns, const Grid &grid)
{
    return (width - (columns - 1) * grid.spacing - 2 * grid.margin) / columns;
}

QList<GridRow> gridRows(const QList<Tile> &tiles, int columns)
{
    QList<GridRow> rows;
    for (int i = 0; i < tiles.size(); i += columns)
        rows.append(GridRow{int(rows.size()), i + columns >= tiles.size(), tiles.mid(i, columns)});
    return rows;
}

} // namespace nft_rows

/*
 * Forms the NFT screen's texts, tiles and grid measures from the values handed in and keeps no
 * state; tileWidth() expects the count that columns() gave for the same width and grid.
 */
#include "app/modules/nft/NftRows.h"

namespace nft_rows {

std::optional<QString> priceText(const std::optional<Big> &mintPrice)
{
    if (!mintPrice)
        return std::nullopt;
    return mintPrice->toString();
}

std::optional<QString> stockText(std::optional<qint64> stock)
{
    if (!stock)
        return std::nullopt;
    return QString::number(*stock) + QStringLiteral(" Left");
}

Tile tile(const nft_lists::TileMap &list, const QString &id, bool listingTab)
{
    Tile tile{id, list.image(id), QStringLiteral("#") + id, {}};
    if (listingTab)
        if (const auto listing = list.listing(id))
            tile.price = coinText(listing->price);
    return tile;
}

QList<Tile> tiles(const nft_lists::TileMap &list, bool listingTab)
{
    QList<Tile> out;
    out.reserve(list.size());
    for (const QString &id : list.keys())
        out.append(tile(list, id, listingTab));
    return out;
}

int columns(double width, const Grid &grid)
{
    // Two columns stay even where two do not fit. With tiles of 300, spacing 20 and margins of 12,
    // a width of 1000 takes a third (964) but no fourth (1284).
    int n = 2;
    while (n < 5 && (n + 1) * grid.minTileWidth + n * grid.spacing + 2 * grid.margin <= width)
        ++n;
    return n;
}

double tileWidth(double width, int columns, const Grid &grid)
{
    return (width - (columns - 1) * grid.spacing - 2 * grid.margin) / columns;
}

} // namespace nft_rows

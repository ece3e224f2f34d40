#pragma once
// What the NFT screen draws, worked out without widgets: the price strip's
// texts, the tiles of a tab and the grid's columns and rows.
#include <QList>
#include <QString>

#include <optional>

#include "app/modules/nft/NftLists.h"
#include "core/decimal/Big.h"

namespace nft_rows {

// "Membership Price" value: none while the price is not read (the strip
// says it is being read, or could not be), else the exact price as a decimal text,
// drawn by the amount rule before " BRV" (2.5 coins: "2.5", half a coin: "0.5").
std::optional<QString> priceText(const std::optional<Big> &mintPrice);
// None while the stock is not read, else "<n> Left".
std::optional<QString> stockText(std::optional<qint64> stock);

// What a tab says when its last load could not read all of its list: in
// place of "No NFT" when it shows no tile, above its tiles otherwise.
inline const QString kNoneRead = QStringLiteral("The NFTs could not be read from the network");
inline const QString kSomeUnread = QStringLiteral("Some NFTs could not be read from the network");

struct Tile
{
    QString id;    // token id, decimal
    QString image; // the picture's address ("" shows the error view)
    QString label; // "#<id>"
    QString price; // the listing's price in exact whole coins on the listing tabs, else ""
    bool operator==(const Tile &) const = default;
};

// One tile per key of the tab's list, in its order; the listing tabs show a
// price where the listing map holds the key.
QList<Tile> tiles(const nft_lists::TileMap &list, bool listingTab);
// The tile of `id` in the list.
Tile tile(const nft_lists::TileMap &list, const QString &id, bool listingTab);

struct Grid
{
    double minTileWidth; // 30 % of the window's width
    double spacing;      // 2 % of the window's width
    double margin = 12;  // left and right
};
// Tiles per row for the available width: from 2 up to 5 while one more fits.
int columns(double width, const Grid &grid);
double tileWidth(double width, int columns, const Grid &grid);

} // namespace nft_rows

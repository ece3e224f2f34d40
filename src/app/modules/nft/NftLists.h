#pragma once
// The rules of the NFT screen's three lists, without widgets: what an event
// asks to be read next, what its reads decide, the map of tiles the decisions
// build, the image of a token URI, and the order in which decisions are
// applied. NftController runs the reads; tests drive these as tables.
#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <optional>

#include "core/nft/NftRecords.h"

namespace nft_lists {

enum class ListKind { Owned, ForSell, Store };

// What one event decided for its list. Skip: a read failed, nothing changes.
struct Outcome
{
    enum class Kind { Skip, Remove, Add };
    Kind kind = Kind::Skip;
    QString id; // token id, decimal
    QString uri;
    QString image;
    std::optional<Listings> listing;

    static Outcome skip() { return {}; }
    static Outcome remove(const BigInt &tokenId);
    static Outcome add(const BigInt &tokenId, QString uri, QString image, std::optional<Listings> listing = {});
    bool operator==(const Outcome &) const = default;
};

// The token id of an event as the maps key it.
QString idText(const BigInt &tokenId);

// ---- Owned: Transfer(from, to, tokenId) ----
// True when the event needs the current owner read (it was sent to the
// wallet); otherwise the token goes.
bool ownedNeedsOwner(const Transfer &event, const QString &wallet);
// After the owner read: true when the token is the wallet's (read its URI).
bool ownedKeeps(const QString &owner, const QString &wallet);

// ---- For Sell and Store: NewListing(tokenId, listingId, seller) ----
// True when the event needs its listing read for that list; otherwise the
// event's token goes from the list.
bool listingNeedsRead(ListKind list, const NewListing &event, const QString &wallet);
// After the listing read: true when the listing belongs in the list (then its
// URI is read); otherwise the listing's token goes.
bool listingKeeps(ListKind list, const Listings &listing, const QString &wallet);

// The image of a token URI: a last path segment without ".json" is the
// picture itself (http and https only, else none); "firefly.json",
// "pug.json" and "tiger.json" are the web host's "/nft/<name>.png"; any other
// ".json", or a URI that does not parse, has none ("").
QString nftImage(const QString &tokenUri, const QString &webHost);

// One list's maps: keys in the order they were added (a key removed and
// added again moves to the end). Removing drops only the image entry.
class TileMap
{
public:
    void apply(const Outcome &outcome);

    QList<QString> keys() const { return m_order; } // the tiles, in order
    QString uri(const QString &id) const { return m_uris.value(id); }
    QString image(const QString &id) const { return m_images.value(id); }
    std::optional<Listings> listing(const QString &id) const;
    bool contains(const QString &id) const { return m_images.contains(id); }
    int size() const { return int(m_order.size()); }

private:
    QList<QString> m_order;
    QHash<QString, QString> m_uris;
    QHash<QString, QString> m_images;
    QHash<QString, Listings> m_listings;
};

// Hands out the delivery order of one subscription's events and releases
// their outcomes in that order, whatever order their reads finish in.
class DeliveryOrder
{
public:
    qint64 next() { return m_issued++; }
    // The outcomes now due, in delivery order.
    QList<Outcome> complete(qint64 sequence, Outcome outcome);

private:
    qint64 m_issued = 0;
    qint64 m_applied = 0;
    std::map<qint64, Outcome> m_waiting;
};

} // namespace nft_lists

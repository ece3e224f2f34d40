// The NFT screen's rules without widgets, as tables: a token URI's picture,
// what each list keeps of a history of events checked against the chain's
// present state, how one load's events reach the list (per token, no tile
// waiting for another), the changes a view follows, the grid's columns and
// tiles, and the stored pending-mint list.
#include <gtest/gtest.h>

#include <QHash>
#include <QJsonDocument>

#include "app/modules/nft/NftLists.h"
#include "app/modules/nft/NftPendingMints.h"
#include "app/modules/nft/NftRows.h"
#include "core/contracts/NftMarketplace.h"
#include "core/eth/Hex.h"
#include "support/QStringPrinting.h"

namespace test_nft_rows {

using nft_lists::ListKind;
using nft_lists::Outcome;

namespace {

// The wallet whose lists are tested. The addresses are lower-case because decoded events are
// compared with them as plain strings further down.
const QString kWallet = QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94");
const QString kOther = QStringLiteral("0x00000000000000000000000000000000000000aa");
const QString kBuyer = QStringLiteral("0x00000000000000000000000000000000000000bb");
const QString kZero = QStringLiteral("0x0000000000000000000000000000000000000000");
// One coin in its smallest unit, 10^18 of them: a price of `kCoin / 2` shows as "0.5" and a price
// of 1 as eighteen decimals.
const BigInt kCoin("1000000000000000000");

// The chain as it is now: owners and listings; every token's URI is "u<id>".
struct Chain
{
    // Keyed by token id. A token that is missing here has the empty string as its owner, which is
    // not the wallet's address.
    QHash<int, QString> owners;
    // Keyed by listing id, not by token id, so one token can have several listings: a cancelled
    // one and the one that replaced it.
    QHash<int, Listings> listings;
};

// What the controller does with each event, reads answered from `chain`.
Outcome owned(const Transfer &event, const Chain &chain)
{
    // The event alone is asked first: one that needs no owner read ends as a removal, and the
    // chain's state is not looked at for it.
    if (!nft_lists::ownedNeedsOwner(event, kWallet))
        return Outcome::remove(event.tokenId);
    const int id = int(event.tokenId);
    // The present owner decides, not the receiver the event names: a token received and later sent
    // on is removed even when its receipt is replayed.
    if (!nft_lists::ownedKeeps(chain.owners.value(id), kWallet))
        return Outcome::remove(event.tokenId);
    return Outcome::add(event.tokenId, QStringLiteral("u%1").arg(id), QStringLiteral("i%1").arg(id));
}

// The same two steps for a listing event: first whether the event concerns this list at all, then
// whether the listing as it is now still belongs in it.
Outcome listed(ListKind kind, const NewListing &event, const Chain &chain)
{
    // No listing has been read yet at this point, so the removal takes the token id from the
    // event; after the read it comes from the listing.
    if (!nft_lists::listingNeedsRead(kind, event, kWallet))
        return Outcome::remove(event.tokenId);
    const Listings listing = chain.listings.value(int(event.listingId));
    if (!nft_lists::listingKeeps(kind, listing, kWallet))
        return Outcome::remove(listing.tokenId);
    const int id = int(listing.tokenId);
    return Outcome::add(listing.tokenId, QStringLiteral("u%1").arg(id), QStringLiteral("i%1").arg(id), listing);
}

// Replays the events one after another without giving a place, so new tiles line up in the order
// their tokens were first added.
QList<QString> ownedTiles(const QList<Transfer> &events, const Chain &chain)
{
    nft_lists::TileMap map;
    for (const Transfer &event : events)
        map.apply(owned(event, chain));
    return map.keys();
}

// Returns the whole map rather than its ids, so that a test can also look at the listing kept
// behind a tile.
nft_lists::TileMap listingTiles(ListKind kind, const QList<NewListing> &events, const Chain &chain)
{
    nft_lists::TileMap map;
    for (const NewListing &event : events)
        map.apply(listed(kind, event, chain));
    return map;
}

} // namespace

TEST(NftRows, TheImageOfATokenUri)
{
    const QString host = QStringLiteral("https://brevane.network");
    // A URI ending in a known name plus ".json" gives that name's picture on the host, whatever
    // server the URI names: ".../a/firefly.json" becomes host + "/nft/firefly.png". An unknown
    // name such as "cat.json", or anything after ".json", gives no picture. Other http and https
    // URIs are taken as the picture itself; other schemes give an empty string.
    const struct
    {
        QString uri;
        QString image;
    } cases[] = {
        {"https://meta.example/nft/pug.json", "https://brevane.network/nft/pug.png"},
        {"https://meta.example/a/firefly.json", "https://brevane.network/nft/firefly.png"},
        {"ipfs://hash/tiger.json", "https://brevane.network/nft/tiger.png"},
        {"https://meta.example/cat.json", ""},
        {"https://meta.example/pug.json.bak", ""},
        {"https://img.example/pictures/7.png", "https://img.example/pictures/7.png"},
        {"http://img.example/7", "http://img.example/7"},
        {"https://img.example", "https://img.example"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"data:image/png;base64,AAAA", ""},
        {"", ""},
        {"not a uri at all", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nft_lists::nftImage(c.uri, host), c.image) << c.uri.toStdString();
    // A host that already ends in a slash must not lead to "//nft/" in the result.
    EXPECT_EQ(nft_lists::nftImage("https://x/pug.json", "http://127.0.0.1:5000/"), "http://127.0.0.1:5000/nft/pug.png");
}

TEST(NftRows, OwnedKeepsWhatTheWalletHoldsNow)
{
    // `events` is the history as delivered and `owners` the state at the time of reading. The two
    // differ on purpose in the cases where a token has moved on, since every event of a token is
    // judged by its owner now.
    const struct
    {
        const char *name;
        QList<Transfer> events;
        QHash<int, QString> owners;
        QList<QString> tiles;
    } cases[] = {
        {"minted to the wallet", {{kZero, kWallet, 1}}, {{1, kWallet}}, {"1"}},
        {"minted to another", {{kZero, kOther, 1}}, {{1, kOther}}, {}},
        {"received, then sent away", {{kZero, kWallet, 1}, {kWallet, kOther, 1}}, {{1, kOther}}, {}},
        {"received, sent away, received again: once",
         {{kZero, kWallet, 1}, {kWallet, kOther, 1}, {kOther, kWallet, 1}},
         {{1, kWallet}},
         {"1"}},
        {"bought by another from the wallet", {{kZero, kWallet, 2}, {kWallet, kBuyer, 2}}, {{2, kBuyer}}, {}},
        {"order of arrival",
         {{kZero, kWallet, 3}, {kZero, kWallet, 1}, {kZero, kWallet, 2}},
         {{1, kWallet}, {2, kWallet}, {3, kWallet}},
         {"3", "1", "2"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ownedTiles(c.events, Chain{c.owners, {}}), c.tiles) << c.name;
}

TEST(NftRows, ForSellAndStoreSplitTheActiveListingsBySeller)
{
    // The fields are listing id, token id, seller, price and active. The events below name the
    // token first: `{7, 1, kWallet}` is token 7 in listing 1, while the listing itself begins `1,
    // 7`.
    const Listings own{1, 7, kWallet, kCoin * 2, true};
    const Listings others{2, 8, kOther, kCoin * 3, true};
    const Listings cancelled{3, 9, kWallet, kCoin, false};
    const Listings relisted{4, 9, kWallet, kCoin * 5, true};
    const Listings bought{5, 10, kOther, kCoin, false};
    const Chain chain{{}, {{1, own}, {2, others}, {3, cancelled}, {4, relisted}, {5, bought}}};
    const QList<NewListing> events{{7, 1, kWallet}, {8, 2, kOther}, {9, 3, kWallet}, {9, 4, kWallet}, {10, 5, kOther}};

    // Traced for the wallet: 7 is added, 8 belongs to another seller, 9 is removed by its
    // cancelled listing 3 and added by listing 4, and 10 is another's. That leaves 7 and 9.
    const nft_lists::TileMap sell = listingTiles(ListKind::ForSell, events, chain);
    EXPECT_EQ(sell.keys(), (QList<QString>{"7", "9"})) << "own active listings only";
    ASSERT_TRUE(sell.listing("9"));
    EXPECT_EQ(sell.listing("9")->id, BigInt(4)) << "cancel and relist: the new listing's id and price";
    EXPECT_EQ(sell.listing("9")->price, kCoin * 5);

    // The same events seen from the other side: 7 and 9 are the wallet's own, 8 is added, and 10
    // goes because listing 5 is no longer active.
    const nft_lists::TileMap store = listingTiles(ListKind::Store, events, chain);
    EXPECT_EQ(store.keys(), (QList<QString>{"8"})) << "others' active listings; a bought one is gone";

    // The wallet lists a token another account had listed before (bought
    // it): the Store tile goes.
    const Listings nowOwn{6, 8, kWallet, kCoin, true};
    // Listing 2 stays active in this copy. The replay therefore first adds token 8 to the Store
    // through listing 2, and only the later event of listing 6 takes it out again, so the order of
    // the events matters.
    Chain later = chain;
    later.listings.insert(6, nowOwn);
    QList<NewListing> more = events;
    more.append({8, 6, kWallet});
    EXPECT_EQ(listingTiles(ListKind::Store, more, later).keys(), QList<QString>{});
    EXPECT_EQ(listingTiles(ListKind::ForSell, more, later).keys(), (QList<QString>{"7", "9", "8"}));
}

TEST(NftRows, ASlowReadHoldsBackNoOtherTileAndTheLatestEventOfATokenDecides)
{
    using nft_lists::EventFlow;
    EventFlow flow;
    nft_lists::TileMap map;
    // Three tokens received; their checks run side by side.
    for (int id : {1, 2, 3})
        flow.queue(EventFlow::Check{0, QString::number(id), id, 0});
    // Each start hands out the next queued check and counts it as running. The result is empty
    // once nothing is queued, even while other checks are still running.
    const auto one = flow.start();
    const auto two = flow.start();
    const auto three = flow.start();
    ASSERT_TRUE(one && two && three);
    EXPECT_EQ(flow.running(), 3);
    EXPECT_FALSE(flow.start());
    // #3 and #2 finish while #1 still reads: they show at once, #1 comes
    // in at its place (delivery order) when it is done.
    for (const auto &check : {*three, *two}) {
        // The order for each check is: ask `finished` whether its outcome still counts, apply the
        // outcome at the check's place, then tell the flow what was applied. The last step is what
        // lets it recognise an older outcome that arrives later.
        ASSERT_TRUE(flow.finished(check));
        map.apply(Outcome::add(check.tokenId, "u", "i"), check.place);
        flow.applied(check.id, check.place);
    }
    EXPECT_EQ(map.keys(), (QList<QString>{"2", "3"}));
    ASSERT_TRUE(flow.finished(*one));
    // The place, not the time of arrival, sets the position: the outcomes came as 3, 2, 1 and the
    // tiles stand as 1, 2, 3.
    map.apply(Outcome::add(1, "u", "i"), one->place);
    EXPECT_EQ(map.keys(), (QList<QString>{"1", "2", "3"}));
    // Idle means that no check is queued or running. The flow counts as idle here although
    // `applied` was not called for #1.
    EXPECT_TRUE(flow.idle());

    // #1 is sent away while a check of its earlier receipt still runs: the
    // later event stands, the check's outcome is dropped.
    flow.queue(EventFlow::Check{0, "1", 1, 0});
    const auto again = flow.start();
    ASSERT_TRUE(again);
    // An event that needs no read takes its place in the order at once through `decided`. This
    // place comes after that of the check still running, which makes the check's outcome the older
    // one.
    const qint64 sent = flow.decided("1");
    map.apply(Outcome::remove(1), sent);
    flow.applied("1", sent);
    // A dropped outcome still has to be reported: the call also ends the check, without which the
    // flow could not be idle at the end of this test.
    EXPECT_FALSE(flow.finished(*again)) << "an earlier event's outcome after a later one applied";
    EXPECT_EQ(map.keys(), (QList<QString>{"2", "3"}));

    // Queued checks of one token: only the latest is read.
    flow.queue(EventFlow::Check{0, "4", 4, 0});
    flow.queue(EventFlow::Check{0, "4", 4, 0});
    // The second check of token 4 replaces the first one, so two calls leave one entry and a
    // single read.
    EXPECT_EQ(flow.queued(), 1);
    const auto latest = flow.start();
    ASSERT_TRUE(latest);
    EXPECT_FALSE(flow.start());
    // A token's queued check goes when a later event decides it.
    flow.queue(EventFlow::Check{0, "5", 5, 0});
    (void)flow.decided("5");
    EXPECT_FALSE(flow.start());
    // Token 5 was decided after this check started, yet the outcome for token 4 still counts:
    // places are compared within one token only.
    EXPECT_TRUE(flow.finished(*latest));
    EXPECT_TRUE(flow.idle());
}

TEST(NftRows, AMapCountsItsChangesSoAViewFollowsFewOneByOne)
{
    nft_lists::TileMap map;
    // A view remembers the revision it has shown and later asks for the changes since then. The
    // empty map's revision is the starting point here.
    const quint64 empty = map.revision();
    map.apply(Outcome::add(1, "u1", "i1"));
    map.apply(Outcome::add(2, "u2", "i2"));
    // `apply` tells whether anything changed. An equal tile or the removal of an unknown one must
    // not count as a change, or a view would redraw for nothing.
    EXPECT_FALSE(map.apply(Outcome::add(2, "u2", "i2"))) << "the same tile again changes nothing";
    EXPECT_FALSE(map.apply(Outcome::remove(9)));
    // The ids that changed, each named once, without saying whether a tile was added, altered or
    // removed; the view looks that up in the map.
    EXPECT_EQ(map.changedSince(empty), (std::optional<QSet<QString>>(QSet<QString>{"1", "2"})));
    const quint64 shown = map.revision();
    // An empty set means that nothing changed. No set at all, as further down, means that the map
    // cannot tell and the view has to take everything anew.
    EXPECT_EQ(map.changedSince(shown), (std::optional<QSet<QString>>(QSet<QString>{})));
    // Only the picture differs from the tile before, and that is enough to count as a change.
    map.apply(Outcome::add(2, "u2", "i2b"));
    EXPECT_EQ(map.changedSince(shown), (std::optional<QSet<QString>>(QSet<QString>{"2"})));
    EXPECT_EQ(map.indexOf("2"), 1);
    EXPECT_EQ(map.indexOf("9"), -1);
    EXPECT_EQ(map.changedSince(map.revision() + 1), std::nullopt) << "a revision it never had";
    // Together with the update of tile 2 above, this makes `kKeptChanges` + 1 changes since
    // `shown`, one more than the map remembers. The ids start at 10 so that each one is a new
    // tile.
    for (int id = 10; id < 10 + nft_lists::TileMap::kKeptChanges; ++id)
        map.apply(Outcome::add(id, "u", "i"));
    EXPECT_EQ(map.changedSince(shown), std::nullopt) << "more changed than kept: shown whole";
}

TEST(NftRows, ATokenRemovedAndAddedAgainMovesToTheEnd)
{
    nft_lists::TileMap map;
    map.apply(Outcome::add(1, "u1", "i1"));
    map.apply(Outcome::add(2, "u2", "i2"));
    map.apply(Outcome::add(1, "u1b", "i1b"));
    EXPECT_EQ(map.keys(), (QList<QString>{"1", "2"})) << "an update keeps its place";
    map.apply(Outcome::remove(1));
    // Removing a token that has no tile leaves the others and their order alone.
    map.apply(Outcome::remove(5));
    map.apply(Outcome::add(1, "u1c", "i1c"));
    EXPECT_EQ(map.keys(), (QList<QString>{"2", "1"}));
    EXPECT_EQ(map.image("1"), "i1c");
}

TEST(NftRows, GridColumnsTilesAndPriceStrip)
{
    // A minimum tile width of 300, a gap of 20 between tiles and a margin of 12 on either side.
    // Three columns need 3 * 300 + 2 * 20 + 2 * 12 = 964, so a width of 963 still gets two. The
    // count stays between two and five: 400 gives two, 5000 gives five.
    const nft_rows::Grid grid{300, 20, 12}; // a 1000 px window
    const struct
    {
        double width;
        int columns;
    } cases[] = {{400, 2}, {644, 2}, {963, 2}, {964, 3}, {1283, 3}, {1284, 4}, {1604, 5}, {5000, 5}};
    for (const auto &c : cases)
        EXPECT_EQ(nft_rows::columns(c.width, grid), c.columns) << c.width;
    // (400 - 2 * 12 - 20) / 2 = 178: the margins and the one gap come off before the width is
    // shared out.
    EXPECT_DOUBLE_EQ(nft_rows::tileWidth(400, 2, grid), 178) << "narrower than the minimum: still two";

    nft_lists::TileMap map;
    map.apply(Outcome::add(7, "u7", "i7", Listings{1, 7, kOther, kCoin / 2, true}));
    // Multiplied before it is divided, because the numbers are whole: 29 / 10 on its own would
    // give 2, and the price would be 2 coins instead of 2.9.
    map.apply(Outcome::add(8, "u8", "i8", Listings{2, 8, kOther, kCoin * 29 / 10, true}));
    map.apply(Outcome::add(9, "u9", "", std::nullopt));
    // A list made from the map as it is now. Tokens 10 and 11, added below, are seen only by
    // asking for the tiles again, while `tiles[2]` remains token 9.
    const QList<nft_rows::Tile> tiles = nft_rows::tiles(map, true);
    EXPECT_EQ(tiles[0], (nft_rows::Tile{"7", "i7", "#7", "0.5"})) << "never cut to whole coins";
    EXPECT_EQ(tiles[1].price, "2.9");
    map.apply(Outcome::add(10, "u10", "i10", Listings{3, 10, kOther, kCoin * 3, true}));
    map.apply(Outcome::add(11, "u11", "i11", Listings{4, 11, kOther, 1, true}));
    EXPECT_EQ(nft_rows::tiles(map, true)[3].price, "3");
    EXPECT_EQ(nft_rows::tiles(map, true)[4].price, "0.000000000000000001") << "one wei, exact";
    // Token 9 has no listing, so its price is empty even where prices are shown.
    EXPECT_EQ(tiles[2].price, "");
    EXPECT_EQ(nft_rows::tiles(map, false)[0].price, "") << "Owned shows no price";

    // No value stands for "not read yet" and must stay distinct from a value that was read: a
    // stock of 0 gives the text "0 Left", not the placeholder.
    EXPECT_EQ(nft_rows::priceText(std::nullopt), std::nullopt) << "the shimmering placeholder";
    EXPECT_EQ(nft_rows::priceText(Big("2.5")), std::optional<QString>("2.5")) << "by the amount rule, not cut";
    EXPECT_EQ(nft_rows::priceText(Big("0.5")), std::optional<QString>("0.5")) << "below a coin: no endless shimmer";
    EXPECT_EQ(nft_rows::stockText(std::nullopt), std::nullopt);
    EXPECT_EQ(nft_rows::stockText(0), std::optional<QString>("0 Left"));
}

TEST(NftRows, ThePendingMintListKeepsItsStoredShape)
{
    const QString a = "0x" + QString(64, 'a');
    const QString b = "0x" + QString(64, 'b');
    // Undefined is what a lookup gives when nothing has been stored: appending to it starts a new
    // list.
    QJsonArray stored = nft_pending::appended(QJsonValue::Undefined, a);
    stored = nft_pending::appended(stored, b);
    // Compared as exact text because this is the stored form. `QJsonObject` writes its keys in
    // sorted order, and the sender, nonce, held flag and chain are left out when an entry does not
    // have them.
    EXPECT_EQ(QJsonDocument(stored).toJson(QJsonDocument::Compact), QByteArray(R"([{"status":0,"trx_hash":")") + a.toLatin1()
                                                                        + R"(","waits":0},{"status":0,"trx_hash":")"
                                                                        + b.toLatin1() + R"(","waits":0}])");
    EXPECT_EQ(nft_pending::withoutHash(stored, a), nft_pending::toJson({MintPendingTrx{b, 0}}));
    EXPECT_EQ(nft_pending::withoutHash(nft_pending::withoutHash(stored, a), b), QJsonArray());
    // A wait that gave up: the entry goes behind the others and counts it.
    const QJsonArray waited = nft_pending::movedToEnd(stored, a);
    EXPECT_EQ(waited, nft_pending::toJson({MintPendingTrx{b, 0}, MintPendingTrx{a, 0, 1}}));
    EXPECT_EQ(nft_pending::waitsOf(waited, a), 1);
    // The entry is last already, so its position stays and only its count goes up, from 1 to 2.
    EXPECT_EQ(nft_pending::waitsOf(nft_pending::movedToEnd(waited, a), a), 2);
    EXPECT_EQ(nft_pending::waitsOf(waited, b), 0);
    EXPECT_EQ(nft_pending::waitsOf(waited, "0x" + QString(64, 'c')), 0) << "not there";

    // Only the first of the four reads. The others have a number as the hash, a status stored as
    // text, and a status that is not a whole number. One bad entry does not cost the good ones.
    const QJsonArray mixed{QJsonObject{{"trx_hash", a}, {"status", 0}}, QJsonObject{{"trx_hash", 5}, {"status", 0}},
                           QJsonObject{{"trx_hash", b}, {"status", "0"}}, QJsonObject{{"trx_hash", b}, {"status", 1.5}}};
    EXPECT_EQ(nft_pending::entries(mixed), (QList<MintPendingTrx>{{a, 0}})) << "entries that do not read are left out";
    // A stored value that is no array at all reads as an empty list instead of failing.
    EXPECT_TRUE(nft_pending::entries(QJsonValue(QStringLiteral("junk"))).isEmpty());
    // "waits": absent (an older entry) or no count reads as 0; a count is kept.
    const struct
    {
        QJsonValue waits;
        int read;
    } waits[] = {{QJsonValue::Undefined, 0}, {2, 2}, {"2", 0}, {1.5, 0}, {-1, 0}};
    for (const auto &w : waits) {
        QJsonObject entry{{"trx_hash", a}, {"status", 0}};
        // For the undefined case the key is left out altogether, which is how an entry without a
        // count looks in storage.
        if (!w.waits.isUndefined())
            entry.insert("waits", w.waits);
        EXPECT_EQ(nft_pending::entries(QJsonArray{entry}), (QList<MintPendingTrx>{{a, 0, w.read}}))
            << QJsonDocument(entry).toJson(QJsonDocument::Compact).toStdString();
    }
}

// An entry names the chain it was signed for; one of an earlier version,
// without it, reads as before and belongs to whichever chain asks. Changes
// by hash keep the entries of every other chain.
TEST(NftRows, APendingMintNamesItsChainAndOlderEntriesStillRead)
{
    const QString from = "0x" + QString(40, '1');
    // The fields are hash, status, waits, sender, nonce, held and chain id. This one is not const
    // because its held flag is changed at the end of the test.
    MintPendingTrx own{"0x" + QString(64, 'a'), 0, 0, from, "7", true, "9898"};
    const MintPendingTrx other{"0x" + QString(64, 'b'), 0, 2, from, "3", true, "137"};
    EXPECT_EQ(own.toJson().value("chain_id"), QJsonValue("9898"));
    EXPECT_EQ(MintPendingTrx::fromJson(own.toJson()), own);
    const QJsonObject older{
        {"trx_hash", "0x" + QString(64, 'c')}, {"status", 0}, {"waits", 1}, {"from", from}, {"nonce", "5"}, {"held", true}};
    // The chain id is left empty, and an empty one is not written: that is why the entry turns
    // back into exactly the JSON it was read from.
    const MintPendingTrx legacy{older.value("trx_hash").toString(), 0, 1, from, "5", true};
    EXPECT_EQ(MintPendingTrx::fromJson(older), legacy);
    EXPECT_EQ(legacy.toJson(), older) << "written back as it was";

    const QJsonArray stored = nft_pending::toJson({own, other, legacy});
    // The entry without a chain is found on "9898" and on "137" alike, beside the one that names
    // the chain asked for. On "98098", which no entry names, it is the only one.
    EXPECT_EQ(nft_pending::entriesOn(stored, "9898"), (QList<MintPendingTrx>{own, legacy}));
    EXPECT_EQ(nft_pending::heldBy(stored, from, "137"), (QList<MintPendingTrx>{other, legacy}));
    EXPECT_EQ(nft_pending::heldBy(stored, from, "98098"), QList<MintPendingTrx>{legacy});
    MintPendingTrx waited = own;
    waited.waits = 1;
    // Only the moved entry gets a higher count: `other` keeps its 2 and `legacy` its 1, and both
    // move up in their old order.
    EXPECT_EQ(nft_pending::entries(nft_pending::movedToEnd(stored, own.trxHash)),
              (QList<MintPendingTrx>{other, legacy, waited}));
    EXPECT_EQ(nft_pending::entries(nft_pending::withoutHash(stored, own.trxHash)), (QList<MintPendingTrx>{other, legacy}));
    // This changes the expected value only, since `stored` was built earlier and still says held.
    // Releasing clears the flag but keeps the entry, and keeps it in its place.
    own.held = false;
    EXPECT_EQ(nft_pending::entries(nft_pending::released(stored, own.trxHash)), (QList<MintPendingTrx>{own, other, legacy}));
}

namespace {
// ERC-20 and NFT transfers share this first topic. What tells them apart is the number of topics:
// an NFT transfer has four because its token id is a topic too.
const QString kTransferSig = QStringLiteral("0xddf252ad1be2c89b69c2b068fc378daa952ba7f163c4a11628f55a4df523b3ef");

// Pads to the 32 bytes of a topic: "7" becomes "0x", 63 zeros and a 7. The input must come without
// its "0x", hence the `mid(2)` on addresses below; a longer input is not cut.
QString word(const QString &hex)
{
    return "0x" + hex.rightJustified(64, '0');
}

QJsonObject transferLog(const QString &from, const QString &to, int id, const QString &data = "0x")
{
    return QJsonObject{
        {"topics", QJsonArray{kTransferSig, word(from.mid(2)), word(to.mid(2)), word(QString::number(id, 16))}},
        {"data", data}};
}

// After the signature, the topics hold token, listing and seller, in that order. Swapping the
// first two would still decode, with the two ids exchanged.
QJsonObject newListingLog(int tokenId, int listingId, const QString &seller, const QString &data = "0x")
{
    // Taken from the contract's ABI rather than written out, so the logs built here follow the
    // event's definition. It is computed once and reused.
    static const QString sig = eth::toHex(NftMarketplace::abi()->event(QStringLiteral("NewListing")).topic0());
    return QJsonObject{{"topics", QJsonArray{sig, word(QString::number(tokenId, 16)), word(QString::number(listingId, 16)),
                                             word(seller.mid(2))}},
                       {"data", data}};
}
} // namespace

// Both events keep all their inputs in the topics: the data is not decoded
// (text that is no hex does not matter), and one longer than the bound is not
// read at all.
TEST(NftRows, EventsAreReadFromTheirTopicsAndAnOversizedLogIsNone)
{
    const QString sevenWord = word("7");
    // The bound counts the characters of the whole string with its "0x", hence the 2 taken off.
    // This string is exactly at the bound, and one more "0" is over it.
    const QString atBound = "0x" + QString(kMaxEventDataChars - 2, '0');
    // Apart from the two oversized ones, the refused logs fail by their shape: no data field, too
    // few topics, another signature, a topic that is too short, or one that is not hex.
    const struct
    {
        const char *name;
        QJsonObject log;
        bool read;
    } cases[] = {
        {"empty data", transferLog(kWallet, kOther, 7), true},
        {"data that is no hex", transferLog(kWallet, kOther, 7, "0xnot-hex"), true},
        {"data at the bound", transferLog(kWallet, kOther, 7, atBound), true},
        {"data above the bound", transferLog(kWallet, kOther, 7, atBound + "0"), false},
        {"a megabyte of data", transferLog(kWallet, kOther, 7, "0x" + QString(1024 * 1024, '0')), false},
        {"no data", QJsonObject{{"topics", transferLog(kWallet, kOther, 7)["topics"]}}, false},
        {"an ERC-20 Transfer (three topics)",
         QJsonObject{{"topics", QJsonArray{kTransferSig, word(kWallet.mid(2)), word(kOther.mid(2))}}, {"data", sevenWord}},
         false},
        {"another event", QJsonObject{{"topics", QJsonArray{sevenWord, sevenWord, sevenWord, sevenWord}}, {"data", "0x"}},
         false},
        {"a topic that is no word",
         QJsonObject{{"topics", QJsonArray{kTransferSig, word(kWallet.mid(2)), word(kOther.mid(2)), "0x7"}}, {"data", "0x"}},
         false},
        {"a topic that is no hex",
         QJsonObject{
             {"topics", QJsonArray{kTransferSig, word(kWallet.mid(2)), word(kOther.mid(2)), "0x" + QString(64, 'z')}},
             {"data", "0x"}},
         false},
    };
    for (const auto &c : cases) {
        const std::optional<Transfer> transfer = Transfer::fromLog(c.log);
        ASSERT_EQ(transfer.has_value(), c.read) << c.name;
        if (!transfer)
            continue;
        EXPECT_EQ(transfer->from, kWallet) << c.name;
        EXPECT_EQ(transfer->to, kOther) << c.name;
        EXPECT_EQ(transfer->tokenId, BigInt(7)) << c.name;
        // Reached only for logs that do read as a Transfer. Both events have four topics, so the
        // signature has to tell them apart.
        EXPECT_FALSE(NewListing::fromLog(c.log)) << c.name << ": not a NewListing";
    }

    const std::optional<NewListing> listing = NewListing::fromLog(newListingLog(5, 9, kOther, "0xnot-hex"));
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->tokenId, BigInt(5));
    EXPECT_EQ(listing->listingId, BigInt(9));
    EXPECT_EQ(listing->seller, kOther);
    EXPECT_FALSE(NewListing::fromLog(newListingLog(5, 9, kOther, atBound + "0")));
}

// What the work pool hands each list: its events with the reads they need,
// and a count of the logs that are none (an oversized one among them).
TEST(NftRows, ALoadsLogsAreReadAsTheListsEvents)
{
    const QList<QJsonObject> transfers{transferLog(kZero, kWallet, 7), transferLog(kWallet, kOther, 8),
                                       transferLog(kZero, kWallet, 9, "0x" + QString(kMaxEventDataChars, '0')),
                                       newListingLog(1, 1, kWallet)};
    // The two logs that are no Transfer are the oversized one, two characters over the bound, and
    // the NewListing. They are counted, and the good events around them are kept.
    const nft_lists::Events owned = nft_lists::readEvents(ListKind::Owned, transfers, kWallet);
    ASSERT_EQ(owned.events.size(), 2);
    EXPECT_EQ(owned.events.at(0).id, "7");
    EXPECT_TRUE(owned.events.at(0).needsRead) << "received: its owner is read";
    EXPECT_EQ(owned.events.at(1).id, "8");
    EXPECT_FALSE(owned.events.at(1).needsRead) << "sent away: it goes";
    EXPECT_EQ(owned.notEvents, 2);

    const QList<QJsonObject> listings{newListingLog(3, 11, kWallet), newListingLog(4, 12, kOther),
                                      transferLog(kZero, kWallet, 7)};
    const nft_lists::Events sell = nft_lists::readEvents(ListKind::ForSell, listings, kWallet);
    const nft_lists::Events store = nft_lists::readEvents(ListKind::Store, listings, kWallet);
    // Both lists keep both events, also the one that needs no read: it still has to take away a
    // tile that an earlier event of the same token may have added.
    ASSERT_EQ(sell.events.size(), 2);
    ASSERT_EQ(store.events.size(), 2);
    EXPECT_EQ(sell.events.at(0).listingId, BigInt(11));
    EXPECT_TRUE(sell.events.at(0).needsRead && !sell.events.at(1).needsRead) << "For Sell reads the wallet's listings";
    EXPECT_TRUE(!store.events.at(0).needsRead && store.events.at(1).needsRead) << "Store reads the others'";
    EXPECT_EQ(sell.notEvents, 1);
}

// A batch of checks through its reads decides as the rules do, a failed read
// deciding nothing for its own check alone.
TEST(NftRows, ABatchOfChecksDecidesAsTheRulesAndAFailedReadOnlyForItself)
{
    using nft_lists::EventFlow;
    // The listing ids are 100 + token id, the same rule the `listing` helper below uses for its
    // answers: token 5 goes with listing 105.
    const auto checks = [](const QList<int> &tokens) {
        QList<EventFlow::Check> out;
        for (const int id : tokens)
            out.append(EventFlow::Check{id, QString::number(id), id, 100 + id});
        return out;
    };
    const auto value = [](const ethabi::Value &v) { return eth::ReadAnswer{ethabi::Value::List{v}, {}}; };
    const eth::ReadAnswer failed{std::nullopt, QStringLiteral("RPC error 3: execution reverted")};

    // Owned: the owner and the URI of each token, read together.
    const eth::ReadAnswer pic = value(QStringLiteral("https://pics.example/1.png"));
    nft_lists::CheckBatch owned(checks({1, 2, 3, 4}));
    // The answers come in pairs, owner then URI, in the order of the checks. Token 1 is kept, 2
    // has another owner and goes, 3 has neither answer, and 4 has its owner but no URI. The last
    // two are skipped, since a removal would claim something that was not read.
    owned.afterOwners({value(kWallet), pic, value(kOther), pic, failed, failed, value(kWallet), failed}, kWallet,
                      QStringLiteral("https://web"));
    EXPECT_EQ(owned.outcomes, (QList<Outcome>{Outcome::add(1, "https://pics.example/1.png", "https://pics.example/1.png"),
                                              Outcome::remove(2), Outcome::skip(), Outcome::skip()}));
    EXPECT_EQ(owned.failedReads, 2) << "#3's owner, #4's URI: one each";
    EXPECT_EQ(owned.firstError, "RPC error 3: execution reverted");

    const auto listing = [](int tokenId, const QString &seller, bool active) {
        return eth::ReadAnswer{ethabi::Value::List{ethabi::Value(BigInt(100 + tokenId)), ethabi::Value(BigInt(tokenId)),
                                                   ethabi::Value(kZero), ethabi::Value(seller), ethabi::Value(kCoin),
                                                   ethabi::Value(active)},
                               {}};
    };
    nft_lists::CheckBatch sell(checks({5, 6, 7}));
    // This settles tokens 6 (not active) and 7 (another seller) as removals. Only token 5 still
    // waits, so the next step is given one URI answer and not three.
    sell.afterListings(ListKind::ForSell, {listing(5, kWallet, true), listing(6, kWallet, false), listing(7, kOther, true)},
                       kWallet);
    sell.afterUris({value(QStringLiteral("https://web/tiger.json"))}, QStringLiteral("https://web"));
    const Listings five{105, 5, kWallet, kCoin, true};
    EXPECT_EQ(sell.outcomes, (QList<Outcome>{Outcome::add(5, "https://web/tiger.json", "https://web/nft/tiger.png", five),
                                             Outcome::remove(6), Outcome::remove(7)}));
    EXPECT_EQ(sell.failedReads, 0);

    // A step that fails whole fails the checks still waiting for it.
    nft_lists::CheckBatch unread(checks({1, 2}));
    unread.failRest(QStringLiteral("no contract"));
    EXPECT_EQ(unread.failedReads, 2);
    nft_lists::CheckBatch halfway(checks({5, 7}));
    // Token 7 is decided here already. The failure that follows may skip only token 5, and it
    // counts one failed read.
    halfway.afterListings(ListKind::ForSell, {listing(5, kWallet, true), listing(7, kOther, true)}, kWallet);
    halfway.failRest(QStringLiteral("Request timed out"));
    EXPECT_EQ(halfway.outcomes, (QList<Outcome>{Outcome::skip(), Outcome::remove(7)}));
    EXPECT_EQ(halfway.failedReads, 1);
    EXPECT_EQ(halfway.firstError, "Request timed out");
}

// The replay runs off the UI thread and hands the tiles over as changes: a
// load that finds every token as it was changes nothing, and a step of a load
// already replaced changes nothing either.
TEST(NftRows, AReplayHandsTheTilesOverAsChangesOnly)
{
    using nft_lists::Replay;
    nft_lists::Replay replay(ListKind::Owned, kWallet);
    nft_lists::TileMap tiles;
    // Applies a step's changes to the map a view would show and returns how many there were, so
    // the tests see both the result and the effort.
    const auto applied = [&tiles](const Replay::Step &step) {
        for (const Replay::Change &change : step.changes)
            tiles.apply(change.outcome, change.place);
        return step.changes.size();
    };
    // Every check of a step's batches read as the chain is now: #3 left.
    const auto read = [](const Replay::Step &step) {
        QList<Replay::Work> work;
        for (const QList<nft_lists::EventFlow::Check> &checks : step.batches) {
            // The batch has one outcome for each check, at the same index. They are filled in
            // directly here, in place of the reads that would decide them.
            nft_lists::CheckBatch batch(checks);
            for (int at = 0; at < checks.size(); ++at) {
                const BigInt &id = checks.at(at).tokenId;
                batch.outcomes[at] = id == 3 ? Outcome::remove(id)
                                             : Outcome::add(id, QStringLiteral("u%1").arg(nft_lists::idText(id)), "");
            }
            work.append(batch);
        }
        return work;
    };
    const QList<QJsonObject> history{transferLog(kZero, kWallet, 1), transferLog(kZero, kWallet, 2),
                                     transferLog(kZero, kWallet, 3), transferLog(kWallet, kOther, 4),
                                     transferLog(kZero, kZero, 5, "0x" + QString(kMaxEventDataChars, '0'))};

    // The first step of a load takes the raw logs and returns the batches to read; the next one
    // takes those batches back with their outcomes. The first argument says which load the step
    // belongs to.
    Replay::Step logs = replay.step(1, {Replay::Work(history)}, 3);
    EXPECT_EQ(logs.notEvents, 1);
    EXPECT_EQ(applied(logs), 0) << "#4 went, but was never shown";
    ASSERT_EQ(logs.batches.size(), 1);
    EXPECT_FALSE(logs.idle);
    Replay::Step settled = replay.step(1, read(logs), 3);
    // The additions of #1 and #2. The removal of #3 is no change, as that tile was not shown
    // before.
    EXPECT_EQ(applied(settled), 2);
    EXPECT_TRUE(settled.idle);
    EXPECT_EQ(tiles.keys(), (QList<QString>{"1", "2"}));

    // The refresh: the same history, the same chain.
    logs = replay.step(2, {Replay::Work(history)}, 3);
    settled = replay.step(2, read(logs), 3);
    // The replay is not given the tile map, so it has to remember itself what it handed over to
    // find that nothing differs.
    EXPECT_EQ(logs.changes.size() + settled.changes.size(), 0) << "nothing to hand over";
    EXPECT_TRUE(settled.idle);

    // The next: #2 sent away, and a late step of the load before it.
    logs = replay.step(3, {Replay::Work(history + QList<QJsonObject>{transferLog(kWallet, kOther, 2)})}, 3);
    // Load 3 has begun, so a step that names load 2 is dropped, whatever outcomes it brings.
    EXPECT_EQ(applied(replay.step(2, read(logs), 3)), 0) << "an older load's step changes nothing";
    // The one change is the removal of #2. Its receipt and its sending are both in the history,
    // and the later event decides without a read.
    EXPECT_EQ(applied(logs), 1);
    EXPECT_EQ(applied(replay.step(3, read(logs), 3)), 0) << "#1 as it was, #3 never shown";
    EXPECT_EQ(tiles.keys(), QList<QString>{"1"});
}

} // namespace test_nft_rows

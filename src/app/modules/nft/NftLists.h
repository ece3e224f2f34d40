#pragma once
// The rules of the NFT screen's three lists, without widgets: what an event
// asks to be read next, what its reads decide, the map of tiles the decisions
// build, the image of a token URI, and the flow of one load's events from
// delivery to the map (reads queued and batched, outcomes applied per token
// in delivery order). The logs are read as events, and the batches' answers
// worked out, on the work pool (readEvents, the CheckBatch steps);
// NftController runs the reads; tests drive these as tables.
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <deque>
#include <optional>
#include <variant>

#include "core/eth/Contract.h"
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

// ---- a list's logs, read off the UI thread ----
// One event of a list's stream: its token (and listing), and whether it
// needs reads; otherwise its token goes from the list.
struct Event
{
    QString id; // token id, decimal
    BigInt tokenId = 0;
    BigInt listingId = 0; // For Sell and Store
    bool needsRead = false;
};
struct Events
{
    QList<Event> events; // in the logs' order
    int notEvents = 0;   // logs that are not the list's event (an oversized one too)
};
// Owned reads Transfers, For Sell and Store NewListings. Never throws.
Events readEvents(ListKind list, const QList<QJsonObject> &logs, const QString &wallet);

// The image of a token URI: a last path segment without ".json" is the
// picture itself (http and https only, else none); "firefly.json",
// "pug.json" and "tiger.json" are the web host's "/nft/<name>.png"; any other
// ".json", or a URI that does not parse, has none ("").
QString nftImage(const QString &tokenUri, const QString &webHost);

// One list's tiles. Each tile stands at the place of the event that added
// it (the event's delivery number), so the tiles are in delivery order
// whichever read finishes first; a tile added again after its removal takes
// its new event's place (the end). Every change that a tile shows counts
// one revision, and the last changes are kept, so a view follows a few
// changes tile by tile and many as a whole.
class TileMap
{
public:
    // True when a tile came, went or shows something else.
    bool apply(const Outcome &outcome, qint64 place);
    // Room for `tiles` without growing: a map of tens of thousands rehashed
    // in one turn as it grew (10-20 ms on a loaded machine). Cheap while the
    // map is small, which is when a load asks for it.
    void reserve(qsizetype tiles);
    qsizetype capacity() const { return m_entries.capacity(); }
    // In arrival order: the place after the last one given.
    bool apply(const Outcome &outcome) { return apply(outcome, m_lastPlace + 1); }

    const QList<QString> &keys() const { return m_order; } // the tiles, in order
    QString uri(const QString &id) const;
    QString image(const QString &id) const;
    std::optional<Listings> listing(const QString &id) const;
    bool contains(const QString &id) const { return m_entries.contains(id); }
    int size() const { return int(m_order.size()); }
    // The tile's index in keys(), or -1.
    int indexOf(const QString &id) const;
    // The tile's place (keys() are in the order of their places), or -1.
    qint64 placeOf(const QString &id) const;

    quint64 revision() const { return m_revision; }
    // The tiles changed after `revision`; none when more changed than are
    // kept (kKeptChanges), or for a revision this map never had.
    std::optional<QSet<QString>> changedSince(quint64 revision) const;
    static constexpr int kKeptChanges = 512;

private:
    struct Entry
    {
        QString uri;
        QString image;
        std::optional<Listings> listing;
        qint64 place = 0;
    };
    void changed(const QString &id);

    QList<QString> m_order; // by place
    QList<qint64> m_places; // ascending, beside m_order
    QHash<QString, Entry> m_entries;
    qint64 m_lastPlace = 0;
    quint64 m_revision = 0;
    std::deque<std::pair<quint64, QString>> m_changes; // the last kKeptChanges
};

// The events of one load on their way to the list. Every event gets the next
// delivery number (its place). An event decided without a read applies at
// once; one that needs reads is queued, and the controller starts at most
// as many as it allows. Per token, the latest event decides: a queued check
// of a token is dropped when a later event of it comes, and the outcome of
// a check is dropped when a later event of its token was applied or waits.
// Tokens do not wait for each other, so a slow read holds back no other tile.
class EventFlow
{
public:
    struct Check
    {
        qint64 place = 0;
        QString id; // the event's token, decimal
        BigInt tokenId = 0;
        BigInt listingId = 0; // For Sell and Store
    };

    // An event decided without a read (its token goes): its place, to apply
    // at once; a queued check of its token is dropped.
    qint64 decided(const QString &id);
    // An event that needs reads: queued (its place given), replacing a
    // queued check of the same token.
    void queue(Check check);
    // The next queued check; it runs until finished().
    std::optional<Check> start();
    // A check ended: true when its outcome is to be applied.
    bool finished(const Check &check);
    // An outcome of `id` at `place` was applied.
    void applied(const QString &id, qint64 place);

    int queued() const { return int(m_queued.size()); }
    int running() const { return m_running; }
    bool idle() const { return m_queued.isEmpty() && m_running == 0; }
    // A new load: nothing queued or running (checks still out are the old
    // load's); places go on counting.
    void clear();

private:
    qint64 m_nextPlace = 1;
    std::deque<Check> m_queue;       // may hold checks since replaced
    QHash<QString, qint64> m_queued; // token -> place of its queued check
    QHash<QString, int> m_runningById;
    QHash<QString, qint64> m_applied; // while a check of the token runs
    int m_running = 0;
};

// The checks of one batch on their way through their reads, each step one
// JSON-RPC batch: Owned reads the owner and URI of each token at once; For
// Sell and Store read the listings, then the URI of each listing's token
// that stays. Each step works out the answers of its batch (run on the work
// pool); a failed read decides nothing for its check (Skip) and is counted.
struct CheckBatch
{
    QList<EventFlow::Check> checks;
    QList<Outcome> outcomes;                 // beside checks
    QList<std::optional<Listings>> listings; // beside checks, once read
    QList<int> uriOf;                        // the checks whose URI is read next
    QList<BigInt> uriTokens;                 // their tokens, beside uriOf
    int failedReads = 0;
    QString firstError;

    explicit CheckBatch(QList<EventFlow::Check> batch = {});
    // The first reads' arguments: the tokens (Owned) or the listings.
    QList<BigInt> tokenIds() const;
    QList<BigInt> listingIds() const;
    // After the owner and URI reads (two answers per check, the owner
    // first): a token that is not the wallet's goes; the wallet's is added
    // with its URI and image.
    void afterOwners(const QList<eth::ReadAnswer> &ownersAndUris, const QString &wallet, const QString &webHost);
    // After the listing reads: one that does not belong in `list` has its
    // token go (the listing's token); the others have their URI read.
    void afterListings(ListKind list, const QList<eth::ReadAnswer> &listings, const QString &wallet);
    // After the URI reads: each token is added with its URI, image and
    // listing.
    void afterUris(const QList<eth::ReadAnswer> &uris, const QString &webHost);
    // The reads still to come failed as a whole (the exchange, or the
    // setting of the contract address): their checks decide nothing.
    void failRest(const QString &error);

private:
    void failed(int at, const QString &error);
    bool m_firstDone = false;
};

// One list's replay, worked on off the UI thread one step at a time: the
// flow of its load's events and a copy of what the list's tiles show, so a
// step hands the UI thread only the changes of tiles, and the check batches
// to send. A load is a new generation: its first step starts the flow
// afresh (checks of the last load are dropped); a step of an older one
// changes nothing. Batches grow from kFirstBatch checks, doubling, to
// kMaxBatch.
class Replay
{
public:
    static constexpr int kFirstBatch = 16;
    static constexpr int kMaxBatch = 500;

    struct Change
    {
        Outcome outcome;
        qint64 place = 0;
    };
    struct Step
    {
        quint64 generation = 0;
        QList<Change> changes; // to apply to the list's tiles, in order
        QList<QList<EventFlow::Check>> batches;
        int notEvents = 0; // logs that are not the list's event
        bool idle = true;  // no check queued or out
    };
    // What a step works on: a batch of the stream's logs, or a check batch
    // whose reads are done.
    using Work = std::variant<QList<QJsonObject>, CheckBatch>;

    Replay(ListKind list, QString wallet);

    // The work waiting, in order, as one step: logs read (readEvents) and
    // taken into the flow, check batches settled (the outcomes that still
    // decide); then at most `freeBatches` check batches to send.
    Step step(quint64 generation, const QList<Work> &work, int freeBatches);

private:
    struct Shown
    {
        QString uri;
        QString image;
        std::optional<Listings> listing;
    };
    // False for a step of an older load.
    bool begin(quint64 generation, Step &step);
    void takeLogs(Step &step, const QList<QJsonObject> &logs);
    void settle(Step &step, const CheckBatch &batch);
    void apply(Step &step, const Outcome &outcome, qint64 place);
    void startBatches(Step &step, int freeBatches);

    ListKind m_list;
    QString m_wallet;
    quint64 m_generation = 0;
    EventFlow m_flow;
    int m_nextBatch = kFirstBatch;
    QHash<QString, Shown> m_shown;
};

} // namespace nft_lists

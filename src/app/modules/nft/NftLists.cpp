/*
 * Turns contract logs into the tiles of one NFT list, without sending requests or drawing.
 * Replay::step reads logs into events, gives each a place in its EventFlow, and either removes the
 * token at once or queues a chain check. Checks leave the step in batches; the controller sends
 * them, and a CheckBatch turns the answers into outcomes that come back as work for a later step.
 * Outcomes that alter what is shown become changes, which TileMap files by place. A Replay keeps
 * its flow, batch size and shown tiles between steps without a lock, so its steps must not
 * overlap.
 */
#include "app/modules/nft/NftLists.h"

#include <QUrl>

#include <algorithm>
#include <exception>

#include "core/common/ErrorText.h"
#include "core/nft/NftMarketPlaceService.h"

namespace nft_lists {

// Events and outcomes both take their key from here, so one token has the same key in the flow,
// the replay and the tile map.
QString idText(const BigInt &tokenId)
{
    return QString::fromStdString(tokenId.str());
}

Outcome Outcome::remove(const BigInt &tokenId)
{
    return Outcome{Kind::Remove, idText(tokenId), {}, {}, std::nullopt};
}

Outcome Outcome::add(const BigInt &tokenId, QString uri, QString image, std::optional<Listings> listing)
{
    return Outcome{Kind::Add, idText(tokenId), std::move(uri), std::move(image), std::move(listing)};
}

// A transfer to the wallet proves only that it received the token then, so the present owner must
// be read. A transfer to anyone else needs no read: takeLogs turns it into a removal. Case is
// folded because one hex address can be written in mixed case.
bool ownedNeedsOwner(const Transfer &event, const QString &wallet)
{
    return event.to.toLower() == wallet.toLower();
}

bool ownedKeeps(const QString &owner, const QString &wallet)
{
    return owner.toLower() == wallet.toLower();
}

// For Sell follows the wallet's own listings, the other list those of everyone else. An event of
// the other side still counts: takeLogs makes it a removal, so a token the wallet lists itself
// leaves Store.
bool listingNeedsRead(ListKind list, const NewListing &event, const QString &wallet)
{
    const bool own = event.seller.toLower() == wallet.toLower();
    return list == ListKind::ForSell ? own : !own;
}

// Tests the seller again on the listing read from the chain, because the event only tells how
// things stood when it was logged.
bool listingKeeps(ListKind list, const Listings &listing, const QString &wallet)
{
    const bool own = listing.seller.toLower() == wallet.toLower();
    return listing.isActive && (list == ListKind::ForSell ? own : !own);
}

// Events keep the order of the logs, which takeLogs needs because it hands out places in that
// order. A log that cannot be read as the list's event is only counted.
Events readEvents(ListKind list, const QList<QJsonObject> &logs, const QString &wallet)
{
    Events out;
    out.events.reserve(logs.size());
    for (const QJsonObject &log : logs) {
        if (list == ListKind::Owned) {
            const std::optional<Transfer> event = Transfer::fromLog(log);
            if (!event) {
                ++out.notEvents;
                continue;
            }
            // A transfer carries no listing, so the listing id is 0; checks of the Owned list are
            // sent by token id alone.
            out.events.append(Event{idText(event->tokenId), event->tokenId, 0, ownedNeedsOwner(*event, wallet)});
            continue;
        }
        const std::optional<NewListing> event = NewListing::fromLog(log);
        if (!event) {
            ++out.notEvents;
            continue;
        }
        out.events.append(
            Event{idText(event->tokenId), event->tokenId, event->listingId, listingNeedsRead(list, *event, wallet)});
    }
    return out;
}

// Gives an empty string when there is no picture to show: an invalid address, another scheme, a
// missing host or an unknown .json name.
QString nftImage(const QString &tokenUri, const QString &webHost)
{
    const QUrl url(tokenUri, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    // The path excludes query and fragment, so only the last path part decides whether this is
    // metadata or a picture.
    const QString segment = url.path().section(QLatin1Char('/'), -1);
    if (!segment.contains(QLatin1String(".json"))) {
        const QString scheme = url.scheme().toLower();
        // Pictures come from the web only: no local files, no other schemes.
        return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty() ? tokenUri
                                                                                                              : QString();
    }
    static const QStringList known{QStringLiteral("firefly.json"), QStringLiteral("pug.json"), QStringLiteral("tiger.json")};
    if (!known.contains(segment))
        return {};
    QString host = webHost;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    // Only the known names get this far, so cutting five characters removes exactly ".json":
    // "pug.json" becomes webHost plus "/nft/pug.png".
    return host + QStringLiteral("/nft/") + segment.chopped(5) + QStringLiteral(".png");
}

void TileMap::reserve(qsizetype tiles)
{
    if (tiles <= m_entries.capacity())
        return;
    m_entries.reserve(tiles);
    m_order.reserve(tiles);
    m_places.reserve(tiles);
}

// Returns true only if a tile was added, removed or altered, which the controller uses to decide
// on a redraw. m_order and m_places are parallel and sorted by place, so both must change at the
// same index.
bool TileMap::apply(const Outcome &outcome, qint64 place)
{
    m_lastPlace = std::max(m_lastPlace, place);
    switch (outcome.kind) {
    case Outcome::Kind::Skip:
        return false;
    case Outcome::Kind::Remove: {
        const auto found = m_entries.constFind(outcome.id);
        if (found == m_entries.cend())
            return false;
        // The index must be found before the entry is erased, since indexOf looks up the place in
        // that entry.
        const int at = indexOf(outcome.id);
        m_order.remove(at);
        m_places.remove(at);
        m_entries.erase(found);
        changed(outcome.id);
        return true;
    }
    case Outcome::Kind::Add: {
        const auto found = m_entries.find(outcome.id);
        if (found != m_entries.end()) {
            // In place: an update keeps the tile where it stands.
            Entry &entry = *found;
            if (entry.uri == outcome.uri && entry.image == outcome.image && entry.listing == outcome.listing)
                return false;
            entry.uri = outcome.uri;
            entry.image = outcome.image;
            entry.listing = outcome.listing;
            changed(outcome.id);
            return true;
        }
        // Checks can settle out of order, so a new tile is put where its place belongs: with
        // places 2, 5 and 9, place 7 goes in at index 2, before the 9.
        const int at = int(std::upper_bound(m_places.cbegin(), m_places.cend(), place) - m_places.cbegin());
        m_order.insert(at, outcome.id);
        m_places.insert(at, place);
        m_entries.insert(outcome.id, Entry{outcome.uri, outcome.image, outcome.listing, place});
        changed(outcome.id);
        return true;
    }
    }
    return false;
}

QString TileMap::uri(const QString &id) const
{
    const auto found = m_entries.constFind(id);
    return found == m_entries.cend() ? QString() : found->uri;
}

QString TileMap::image(const QString &id) const
{
    const auto found = m_entries.constFind(id);
    return found == m_entries.cend() ? QString() : found->image;
}

std::optional<Listings> TileMap::listing(const QString &id) const
{
    const auto found = m_entries.constFind(id);
    return found == m_entries.cend() ? std::nullopt : found->listing;
}

int TileMap::indexOf(const QString &id) const
{
    const auto found = m_entries.constFind(id);
    if (found == m_entries.cend())
        return -1;
    // Places are unique among the tiles: the first not below it is its own.
    return int(std::lower_bound(m_places.cbegin(), m_places.cend(), found->place) - m_places.cbegin());
}

qint64 TileMap::placeOf(const QString &id) const
{
    const auto found = m_entries.constFind(id);
    return found == m_entries.cend() ? -1 : found->place;
}

// Must run once for each real change: changedSince relies on revisions in the log rising by one
// without gaps. Beyond kKeptChanges the oldest entry is dropped.
void TileMap::changed(const QString &id)
{
    ++m_revision;
    m_changes.emplace_back(m_revision, id);
    if (m_changes.size() > size_t(kKeptChanges))
        m_changes.pop_front();
}

// No value means the log cannot tell what changed, while an empty set means nothing did. With
// revisions 4 to 10 kept, asking from 3 works, but asking from 2 gives no value because change 3
// is gone. Removed tokens are in the set too.
std::optional<QSet<QString>> TileMap::changedSince(quint64 revision) const
{
    if (revision > m_revision)
        return std::nullopt;
    QSet<QString> ids;
    if (revision == m_revision)
        return ids;
    // The change right after `revision` must still be kept.
    if (m_changes.empty() || m_changes.front().first > revision + 1)
        return std::nullopt;
    for (auto it = m_changes.crbegin(); it != m_changes.crend() && it->first > revision; ++it)
        ids.insert(it->second);
    return ids;
}

// Takes a place for an event that needs no read. Forgetting the queued place cancels a waiting
// check of the token; its entry stays in m_queue until start() passes over it.
qint64 EventFlow::decided(const QString &id)
{
    m_queued.remove(id);
    return m_nextPlace++;
}

void EventFlow::queue(Check check)
{
    check.place = m_nextPlace++;
    m_queued.insert(check.id, check.place);
    m_queue.push_back(std::move(check));
}

std::optional<EventFlow::Check> EventFlow::start()
{
    while (!m_queue.empty()) {
        Check check = std::move(m_queue.front());
        m_queue.pop_front();
        // If a token was queued at place 3 and again at 5, m_queued holds 5, so the entry with 3
        // is dropped unsent and one read serves both events.
        const auto queued = m_queued.constFind(check.id);
        if (queued == m_queued.cend() || *queued != check.place)
            continue; // replaced by a later event of its token
        m_queued.erase(queued);
        ++m_running;
        ++m_runningById[check.id];
        return check;
    }
    return std::nullopt;
}

// Returns whether the check's outcome may still be applied. It must be called once for every
// started check, even one whose outcome is dropped, or the running counts never come down.
bool EventFlow::finished(const Check &check)
{
    --m_running;
    // Read before the clean-up below, which may remove the applied place. If place 4 is running
    // and a removal was applied at 5, later is 5 and the check at 4 loses.
    const qint64 later = std::max(m_applied.value(check.id, 0), m_queued.value(check.id, 0));
    int &running = m_runningById[check.id];
    if (--running <= 0) {
        m_runningById.remove(check.id);
        m_applied.remove(check.id);
    }
    return later < check.place;
}

// The place matters only while checks of the token are still running, as only they could bring an
// older result; otherwise nothing is stored.
void EventFlow::applied(const QString &id, qint64 place)
{
    if (m_runningById.contains(id)) {
        qint64 &last = m_applied[id];
        last = std::max(last, place);
    }
}

// m_nextPlace is left alone, so places keep rising across loads and new tiles stand after those
// kept from before.
void EventFlow::clear()
{
    m_queue.clear();
    m_queued.clear();
    m_runningById.clear();
    m_applied.clear();
    m_running = 0;
}

Replay::Replay(ListKind list, QString wallet) : m_list(list), m_wallet(std::move(wallet)) {}

// Returns false for work of an earlier load, which the step then ignores. A newer generation drops
// the old flow but keeps m_shown, so replaying an unchanged history yields no changes.
bool Replay::begin(quint64 generation, Step &step)
{
    step.generation = generation;
    if (generation < m_generation)
        return false;
    if (generation > m_generation) {
        m_generation = generation;
        m_flow.clear();
        m_nextBatch = kFirstBatch;
    }
    return true;
}

// Compares with m_shown, the replay's own record of the tiles, so the controller's tile map is not
// read from the work pool.
void Replay::apply(Step &step, const Outcome &outcome, qint64 place)
{
    switch (outcome.kind) {
    case Outcome::Kind::Skip:
        return;
    case Outcome::Kind::Remove:
        if (m_shown.remove(outcome.id))
            step.changes.append({outcome, place});
        return;
    case Outcome::Kind::Add: {
        const auto found = m_shown.find(outcome.id);
        if (found != m_shown.end() && found->uri == outcome.uri && found->image == outcome.image
            && found->listing == outcome.listing)
            return; // shown as it is
        m_shown.insert(outcome.id, Shown{outcome.uri, outcome.image, outcome.listing});
        step.changes.append({outcome, place});
        return;
    }
    }
}

void Replay::startBatches(Step &step, int freeBatches)
{
    for (int n = 0; n < freeBatches; ++n) {
        QList<EventFlow::Check> checks;
        while (checks.size() < m_nextBatch) {
            std::optional<EventFlow::Check> check = m_flow.start();
            if (!check)
                break;
            checks.append(std::move(*check));
        }
        if (checks.isEmpty())
            break;
        // Batches double up to kMaxBatch: small first ones bring the first tiles soon, larger ones
        // then need fewer round trips.
        m_nextBatch = std::min(m_nextBatch * 2, kMaxBatch);
        step.batches.append(std::move(checks));
    }
    step.idle = m_flow.idle();
}

Replay::Step Replay::step(quint64 generation, const QList<Work> &work, int freeBatches)
{
    Step step;
    if (!begin(generation, step))
        return step;
    for (const Work &item : work) {
        if (const auto *logs = std::get_if<QList<QJsonObject>>(&item))
            takeLogs(step, *logs);
        else
            settle(step, std::get<CheckBatch>(item));
    }
    // Comes after all the work, so a check overtaken by a later log of the same step is never
    // sent.
    startBatches(step, freeBatches);
    return step;
}

void Replay::takeLogs(Step &step, const QList<QJsonObject> &logs)
{
    Events events = readEvents(m_list, logs, m_wallet);
    step.notEvents += events.notEvents;
    for (Event &event : events.events) {
        if (event.needsRead) {
            m_flow.queue(EventFlow::Check{0, std::move(event.id), std::move(event.tokenId), std::move(event.listingId)});
            continue;
        }
        const qint64 place = m_flow.decided(event.id);
        // The removal is applied even though nothing was read, then its place is noted so that a
        // running older check cannot bring the tile back.
        apply(step, Outcome{Outcome::Kind::Remove, event.id, {}, {}, std::nullopt}, place);
        m_flow.applied(event.id, place);
    }
}

void Replay::settle(Step &step, const CheckBatch &batch)
{
    for (int at = 0; at < batch.checks.size(); ++at) {
        const EventFlow::Check &check = batch.checks.at(at);
        if (!m_flow.finished(check))
            continue; // a later event of its token decides
        apply(step, batch.outcomes.at(at), check.place);
        m_flow.applied(check.id, check.place);
    }
}

// Outcomes and listings are sized from checks, not from the moved-from parameter, so checks must
// be declared before them in the class.
CheckBatch::CheckBatch(QList<EventFlow::Check> batch)
    : checks(std::move(batch)), outcomes(checks.size()), listings(checks.size())
{
}

namespace {
QList<BigInt> idsOf(const QList<EventFlow::Check> &checks, BigInt EventFlow::Check::*id)
{
    QList<BigInt> ids;
    ids.reserve(checks.size());
    for (const EventFlow::Check &check : checks)
        ids.append(check.*id);
    return ids;
}
} // namespace

QList<BigInt> CheckBatch::tokenIds() const
{
    return idsOf(checks, &EventFlow::Check::tokenId);
}

QList<BigInt> CheckBatch::listingIds() const
{
    return idsOf(checks, &EventFlow::Check::listingId);
}

void CheckBatch::failed(int at, const QString &error)
{
    outcomes[at] = Outcome::skip();
    if (failedReads++ == 0)
        firstError = error;
}

// Expects two answers per check, owner then URI: check 3 uses answers 6 and 7. The URI is looked
// at only if the wallet still owns the token, so a failed URI read of a token that has left does
// not count.
void CheckBatch::afterOwners(const QList<eth::ReadAnswer> &ownersAndUris, const QString &wallet, const QString &webHost)
{
    m_firstDone = true;
    for (int at = 0; at < checks.size(); ++at) {
        const eth::ReadAnswer &owner = ownersAndUris.at(2 * at);
        const eth::ReadAnswer &uri = ownersAndUris.at(2 * at + 1);
        try {
            if (!owner.values)
                throw std::runtime_error(owner.error.toStdString());
            if (!ownedKeeps(owner.values->at(0).toString(), wallet)) {
                outcomes[at] = Outcome::remove(checks.at(at).tokenId);
                continue;
            }
            if (!uri.values)
                throw std::runtime_error(uri.error.toStdString());
            const QString text = uri.values->at(0).toString();
            outcomes[at] = Outcome::add(checks.at(at).tokenId, text, nftImage(text, webHost));
        } catch (const std::exception &error) {
            failed(at, errorText(error));
        }
    }
}

void CheckBatch::afterListings(ListKind list, const QList<eth::ReadAnswer> &answers, const QString &wallet)
{
    m_firstDone = true;
    for (int at = 0; at < checks.size(); ++at) {
        const eth::ReadAnswer &answer = answers.at(at);
        try {
            if (!answer.values)
                throw std::runtime_error(answer.error.toStdString());
            const Listings listing = NftMarketPlaceService::listingOf(*answer.values);
            if (!listingKeeps(list, listing, wallet)) {
                outcomes[at] = Outcome::remove(listing.tokenId);
                continue;
            }
            listings[at] = listing;
            // uriOf and uriTokens grow together. If checks 1 and 3 of four are kept, uriOf is {1,
            // 3}, and afterUris puts the second URI answer into outcome 3.
            uriOf.append(at);
            uriTokens.append(listing.tokenId);
        } catch (const std::exception &error) {
            failed(at, errorText(error));
        }
    }
}

void CheckBatch::afterUris(const QList<eth::ReadAnswer> &uris, const QString &webHost)
{
    for (int n = 0; n < uriOf.size(); ++n) {
        const int at = uriOf.at(n);
        const eth::ReadAnswer &uri = uris.at(n);
        try {
            if (!uri.values)
                throw std::runtime_error(uri.error.toStdString());
            const QString text = uri.values->at(0).toString();
            outcomes[at] = Outcome::add(uriTokens.at(n), text, nftImage(text, webHost), listings.at(at));
        } catch (const std::exception &error) {
            failed(at, errorText(error));
        }
    }
}

// Before the first answers were worked out, every check fails. Afterwards only those waiting for a
// URI do, so removals already decided stand.
void CheckBatch::failRest(const QString &error)
{
    if (!m_firstDone) {
        for (int at = 0; at < checks.size(); ++at)
            failed(at, error);
        return;
    }
    for (const int at : std::as_const(uriOf))
        failed(at, error);
}

} // namespace nft_lists

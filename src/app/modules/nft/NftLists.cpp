#include "app/modules/nft/NftLists.h"

#include <QUrl>

namespace nft_lists {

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

bool ownedNeedsOwner(const Transfer &event, const QString &wallet)
{
    return event.to.toLower() == wallet.toLower();
}

bool ownedKeeps(const QString &owner, const QString &wallet)
{
    return owner.toLower() == wallet.toLower();
}

bool listingNeedsRead(ListKind list, const NewListing &event, const QString &wallet)
{
    const bool own = event.seller.toLower() == wallet.toLower();
    return list == ListKind::ForSell ? own : !own;
}

bool listingKeeps(ListKind list, const Listings &listing, const QString &wallet)
{
    const bool own = listing.seller.toLower() == wallet.toLower();
    return listing.isActive && (list == ListKind::ForSell ? own : !own);
}

QString nftImage(const QString &tokenUri, const QString &webHost)
{
    const QUrl url(tokenUri, QUrl::StrictMode);
    if (!url.isValid())
        return {};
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
    return host + QStringLiteral("/nft/") + segment.chopped(5) + QStringLiteral(".png");
}

void TileMap::apply(const Outcome &outcome)
{
    switch (outcome.kind) {
    case Outcome::Kind::Skip:
        return;
    case Outcome::Kind::Remove:
        if (m_images.remove(outcome.id))
            m_order.removeOne(outcome.id);
        return;
    case Outcome::Kind::Add:
        m_uris.insert(outcome.id, outcome.uri);
        if (outcome.listing)
            m_listings.insert(outcome.id, *outcome.listing);
        if (!m_images.contains(outcome.id))
            m_order.append(outcome.id);
        m_images.insert(outcome.id, outcome.image);
        return;
    }
}

std::optional<Listings> TileMap::listing(const QString &id) const
{
    const auto found = m_listings.constFind(id);
    if (found == m_listings.cend())
        return std::nullopt;
    return *found;
}

QList<Outcome> DeliveryOrder::complete(qint64 sequence, Outcome outcome)
{
    m_waiting.emplace(sequence, std::move(outcome));
    QList<Outcome> due;
    while (!m_waiting.empty() && m_waiting.begin()->first == m_applied) {
        due.append(std::move(m_waiting.begin()->second));
        m_waiting.erase(m_waiting.begin());
        ++m_applied;
    }
    return due;
}

} // namespace nft_lists

/*
 * Turns the server's transfer entries into finished display rows and works out how a new list
 * differs from the one shown. An entry's domain id leads to a configuration name, and that name to
 * the chain row with its icon and explorer. The controller runs rowsOf and then changeFrom on a
 * worker thread, so both work only from what is passed in. The row key built here is what
 * changeFrom matches by.
 */
#include "app/modules/convert/bridge/BridgeRows.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>

#include "core/common/OutsideText.h"
#include "core/decimal/OutsideNumber.h"
#include "core/utils/CUtil.h"
#include "core/utils/Web3Utils.h"

namespace bridge_rows {

Status statusOf(const QString &statusText)
{
    if (statusText == QLatin1String("0") || statusText == QLatin1String("1"))
        return {QStringLiteral("Active"), StatusColour::Primary};
    if (statusText == QLatin1String("2"))
        return {QStringLiteral("Passed"), StatusColour::Green};
    if (statusText == QLatin1String("3"))
        return {QStringLiteral("Executed"), StatusColour::Green};
    if (statusText == QLatin1String("4"))
        return {QStringLiteral("Cancelled"), StatusColour::Error};
    // Anything else lands here, an empty status included, so an entry without one still gets a
    // label.
    return {QStringLiteral("Hash Pending"), StatusColour::Gold};
}

// The server may send a field as a number or a string: 3 and "3" both give "3". A null or missing
// field gives an empty text.
QString statusTextOf(const QJsonValue &value)
{
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString();
}

QString Lookup::chainName(const QString &domainId) const
{
    const std::optional<BridgeConfigEntry> e = bridge_config::entryWithId(config, domainId);
    return e ? e->name : QString();
}

// The same resource id may go by another symbol on each network, so the domain is looked up first.
// Ids are compared without regard to case; an unknown domain or resource gives an empty name.
QString Lookup::tokenName(const QString &domainId, const QString &resourceId) const
{
    const std::optional<BridgeConfigEntry> e = bridge_config::entryWithId(config, domainId);
    if (!e)
        return {};
    for (const BridgeConfigToken &t : e->tokens)
        if (t.resourceId.compare(resourceId, Qt::CaseInsensitive) == 0)
            return t.symbol;
    return {};
}

QString Lookup::iconUrl(const QString &name) const
{
    const std::optional<Chain> c = bridge_config::chainNamed(chains, name);
    return c ? c->chainIcon : QString();
}

QString Lookup::explorerUrl(const QString &name) const
{
    const std::optional<Chain> c = bridge_config::chainNamed(chains, name);
    // The fallback serves both a name without a chain row and a chain row without an explorer.
    return c && c->blockExplorerUrl ? *c->blockExplorerUrl : fallbackExplorer;
}

bool canOpenLink(const QString &hash)
{
    return isTransactionHash(hash);
}

namespace {

// A text of an entry, cut to a length no real value has: the server's texts
// end up in labels and keys.
QString entryText(const QJsonObject &entry, const char *key)
{
    return outside_text::bounded(statusTextOf(entry.value(QLatin1String(key))), outside_number::kMaxLength);
}

// The lookups of one reading, each made once.
class CachedLookup
{
public:
    // Keeps a reference, not a copy: the lookup must outlive this object, as it does within
    // rowsOf.
    explicit CachedLookup(const Lookup &lookup) : m_lookup(lookup) {}
    QString chainName(const QString &domainId)
    {
        return cached(m_names, domainId, [&] { return m_lookup.chainName(domainId); });
    }
    QString tokenName(const QString &domainId, const QString &resourceId)
    {
        // The resource id is lowered because the lookup ignores its case; two spellings then share
        // one cached answer.
        return cached(m_tokens, domainId + QLatin1Char('|') + resourceId.toLower(),
                      [&] { return m_lookup.tokenName(domainId, resourceId); });
    }
    QString iconUrl(const QString &name)
    {
        return cached(m_icons, name, [&] { return m_lookup.iconUrl(name); });
    }
    QString explorerUrl(const QString &name)
    {
        return cached(m_explorers, name, [&] { return m_lookup.explorerUrl(name); });
    }

private:
    template <typename Find>
    static QString cached(QHash<QString, QString> &cache, const QString &key, Find find)
    {
        const auto it = cache.constFind(key);
        // Presence is tested, not content, so an empty answer is remembered too and an unknown id
        // is searched for only once.
        if (it != cache.cend())
            return *it;
        return *cache.insert(key, find());
    }

    const Lookup &m_lookup;
    QHash<QString, QString> m_names, m_tokens, m_icons, m_explorers;
};

// A template so that a single row can use the plain Lookup and a whole list the cached one, with
// the same row as result.
template <typename Lookups>
HistoryRow rowWith(const QJsonObject &entry, Lookups &lookup)
{
    HistoryRow row;
    row.depositTimeMs = CUtil::parseInt(entry.value(QLatin1String("transactionDepositTimestamp")).toVariant());
    row.timeText = web3_wallet_backend::Utils::parseTimestamp(QDateTime::fromMSecsSinceEpoch(row.depositTimeMs),
                                                              QStringLiteral("dd/MM/yyyy hh:mm a"));
    row.status = statusOf(entryText(entry, "transactionStatus"));
    const QString source = entryText(entry, "transactionDepositSourceChain");
    const QString destination = entryText(entry, "transactionDepositDestinationChain");
    const QString resource = entryText(entry, "transactionDepositResourceID");
    // Names come before icons and links, which are found by chain name and not by domain id.
    row.sourceName = lookup.chainName(source);
    row.destinationName = lookup.chainName(destination);
    row.sourceIcon = lookup.iconUrl(row.sourceName);
    row.destinationIcon = lookup.iconUrl(row.destinationName);
    row.amount = entryText(entry, "transactionDepositAmount");
    row.sourceToken = lookup.tokenName(source, resource);
    row.destinationToken = lookup.tokenName(destination, resource);
    const QString depositHash = entryText(entry, "transactionDepositHash");
    const QString destinationHash = entryText(entry, "transactionDestinationHash");
    // The link stays empty unless the text has the form of a transaction hash, so no other server
    // text ends up in a URL.
    if (canOpenLink(depositHash))
        row.sourceLink = lookup.explorerUrl(row.sourceName) + QStringLiteral("/tx/") + depositHash;
    if (canOpenLink(destinationHash))
        row.destinationLink = lookup.explorerUrl(row.destinationName) + QStringLiteral("/tx/") + destinationHash;
    // The key holds only what identifies the deposit. Status and destination hash are left out
    // because they change as the transfer proceeds: a row going from "Active" to "Executed" keeps
    // its key and counts as changed, not as new.
    row.key = QStringList{source,     destination,           resource.toLower(),
                          row.amount, depositHash.toLower(), QString::number(row.depositTimeMs)}
                  .join(QLatin1Char('|'));
    return row;
}

} // namespace

HistoryRow rowOf(const QJsonObject &entry, const Lookup &lookup)
{
    return rowWith(entry, lookup);
}

QList<HistoryRow> rowsOf(const QJsonArray &entries, const Lookup &lookup)
{
    CachedLookup cached(lookup);
    QList<HistoryRow> rows;
    rows.reserve(entries.size());
    for (const QJsonValue &entry : entries)
        rows.append(rowWith(entry.toObject(), cached));
    return rows;
}

// Looks for the shown rows as one unbroken run, in the same order, inside the new list. With A, B
// shown and N, A, B, O next, one row is added above and one below. Every early return leaves the
// kind at Reset, which tells the view to take the whole list anew.
HistoryChange changeFrom(const QList<HistoryRow> &shown, const QList<HistoryRow> &next)
{
    HistoryChange change;
    if (shown.isEmpty() || next.size() < shown.size())
        return change; // Reset
    // Rows are matched by key: with a key twice, a change could land on the
    // other row of that key.
    QSet<QString> keys;
    keys.reserve(next.size());
    for (const HistoryRow &row : next)
        keys.insert(row.key);
    if (keys.size() != next.size())
        return change;
    // Where the first shown row is now: the rows above it are new.
    qsizetype above = 0;
    const QString &first = shown.first().key;
    // The run must still fit below its start, which bounds the search: with 2 rows shown and 4
    // next, only indexes 0 to 2 can hold the first one. The bound is tested first and keeps at()
    // in range.
    while (above <= next.size() - shown.size() && next.at(above).key != first)
        ++above;
    if (above > next.size() - shown.size())
        return change;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const HistoryRow &now = next.at(above + i);
        if (now.key != shown.at(i).key) {
            // Indexes gathered so far are dropped, since a Reset must not carry a partial list of
            // changes.
            change.changed.clear();
            return change;
        }
        // Same key but other content, such as a new status. The index recorded is the row's place
        // in the new list, not in the shown one.
        if (!(now == shown.at(i)))
            change.changed.append(above + i);
    }
    change.addedAbove = above;
    change.addedBelow = next.size() - shown.size() - above;
    // Same lets the controller keep its present list and revision, so a refresh that brought
    // nothing new causes no redraw of rows.
    change.kind = above == 0 && change.addedBelow == 0 && change.changed.isEmpty() ? HistoryChange::Kind::Same
                                                                                   : HistoryChange::Kind::Follows;
    return change;
}

} // namespace bridge_rows

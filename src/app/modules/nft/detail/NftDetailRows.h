#pragma once
// What the detail panel shows, worked out without widgets: the transfers of
// the explorer's answer, whether a token URI names a metadata file, the
// actions of a tab, the Info tab's texts and a transfer row's texts.
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace nft_detail {

// One transfer of the selected NFT.
struct TrxItem
{
    QString txHash;
    QString method;
    QString timestamp; // ISO-8601
    bool operator==(const TrxItem &) const = default;
};

// The items of the explorer's answer in order, at most kMaxTransfers, each
// text cut to kMaxText; the list ends at the first item whose "tx_hash",
// "method" or "timestamp" is missing or not text.
QList<TrxItem> transfers(const std::optional<QJsonValue> &answer);
inline constexpr int kMaxTransfers = 200;
inline constexpr qsizetype kMaxText = 300;

// True when the last path segment of the token URI holds ".json" (a URI
// with an empty path does not).
bool namesMetadata(const QString &tokenUri);
// The metadata address is fetched only over http(s).
bool isFetchable(const QString &tokenUri);

enum class Action { Sell, Send, Rewards, CancelSell, Buy };
// The panel's buttons for the selection's tab (1 Owned, 2 For Sell,
// 3 Store) and listing id ("0": none). An owned token the wallet lists, or
// may list while its listings are still loading (`listed`), offers neither
// Sell (a second listing would leave the first active on chain but out of
// sight) nor Send (its listing would outlive it).
QList<Action> actions(int tab, const QString &listingId, bool listed = false);

// A metadata value as text: a text as it is, anything else in its JSON
// text form (5 as "5").
QString valueText(const QJsonValue &value);

struct Attribute
{
    QString trait;
    QString value;
    bool operator==(const Attribute &) const = default;
};
QList<Attribute> attributes(const QJsonValue &list);

// What the Info tab shows of a metadata document, bounded whatever the host
// sent: the name, the description and at most kMaxAttributes attributes,
// each text cut to its cap. A block the document lacks is none.
struct Metadata
{
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QList<Attribute>> attributes;
    bool operator==(const Metadata &) const = default;
};
inline constexpr qsizetype kMaxName = 200;
inline constexpr qsizetype kMaxDescription = 2000;
inline constexpr int kMaxAttributes = 50;
// None unless the answer is a JSON object. Meant for the work pool: it may
// read a large answer.
std::optional<Metadata> metadata(const QJsonValue &answer);
// The body of a metadata answer that is read at all; a larger one fails.
inline constexpr qint64 kMaxMetadataBytes = 1024 * 1024;

// A transfer row: "Sr. No. <n>", the day ("dd MMM yyyy", local time), the
// short hash and the explorer link ("" unless the hash is a transaction
// hash and the explorer is known).
struct TrxRow
{
    QString number;
    QString date;
    QString shortHash;
    QString method;
    QString link;
    bool operator==(const TrxRow &) const = default;
};
TrxRow trxRow(int index, const TrxItem &item, const QString &blockExplorerUrl);

// The line under the actions of an owned token the wallet lists, which
// offers no Send; none otherwise.
inline const QString kListedNote = QStringLiteral("Listed for sale: cancel the sale first to send this NFT.");
std::optional<QString> listedNote(int tab, bool listed);

} // namespace nft_detail

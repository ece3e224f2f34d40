/*
 * Reads an RSS feed into a list of releases and picks the newest one above a given version.
 * parse() walks the XML once, filling one item between its start and end tags and keeping it only
 * if it has a usable version. newerThan() then ranks the items with compareVersions().
 */
#include "app/update/AppCast.h"

#include <QVersionNumber>
#include <QXmlStreamReader>

#include "core/common/OutsideText.h"
#include "ui/utils/WebLink.h"

namespace appcast {

namespace {
QString attribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    // By local name: feeds differ in the prefix they give the namespace.
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() == name)
            return a.value().toString().trimmed();
    }
    return {};
}
} // namespace

std::optional<QList<AppCastItem>> parse(const QByteArray &xml, QString *error)
{
    QXmlStreamReader reader(xml);
    QList<AppCastItem> items;
    QUrl channelPage;
    bool inItem = false;
    bool sawRss = false;
    AppCastItem item;
    while (!reader.atEnd() && items.size() < kMaxItems) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto name = reader.name();
            if (name == QLatin1String("rss")) {
                sawRss = true;
            } else if (name == QLatin1String("item")) {
                inItem = true;
                item = {};
            } else if (name == QLatin1String("enclosure") && inItem) {
                const QString shortVersion = attribute(reader.attributes(), QStringLiteral("shortVersionString"));
                const QString version = attribute(reader.attributes(), QStringLiteral("version"));
                // The first non-empty version in an item stands. An enclosure with version "45"
                // and shortVersionString "1.2.0" gives "1.2.0".
                if (item.version.isEmpty())
                    item.version = shortVersion.isEmpty() ? version : shortVersion;
            } else if (name == QLatin1String("shortVersionString") || name == QLatin1String("version")) {
                // readElementText() also consumes the end tag, and it raises a reader error if the
                // element has child elements, which makes the whole feed unreadable.
                const QString text = reader.readElementText().trimmed();
                if (inItem && item.version.isEmpty())
                    item.version = text;
            } else if (name == QLatin1String("title") && inItem) {
                item.title = outside_text::bounded(reader.readElementText().trimmed());
            } else if (name == QLatin1String("link")) {
                const QString link = reader.readElementText();
                const QUrl page = link.size() <= kMaxLinkLength ? ui::webLink(link) : QUrl();
                (inItem ? item.page : channelPage) = page;
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("item")) {
            inItem = false;
            if (!item.version.isEmpty() && item.version.size() <= kMaxVersionLength)
                items.append(item);
        }
    }
    // Items collected before an error are dropped too. After a stop at kMaxItems only the part
    // read so far has been checked.
    if (reader.hasError() || !sawRss) {
        if (error)
            *error = reader.hasError() ? reader.errorString() : QStringLiteral("not an RSS feed");
        return std::nullopt;
    }
    // Done after the loop because the channel's link may follow the items.
    for (AppCastItem &i : items) {
        if (i.page.isEmpty())
            i.page = channelPage;
    }
    return items;
}

int compareVersions(const QString &a, const QString &b)
{
    // normalized() drops trailing zeros, so "1.2.0" equals "1.2". fromString() stops at the first
    // part that is not a number, so "1.2.0-beta" counts as 1.2.0, and a text without a leading
    // number is never above another version.
    return QVersionNumber::compare(QVersionNumber::fromString(a).normalized(), QVersionNumber::fromString(b).normalized());
}

std::optional<AppCastItem> newerThan(const QList<AppCastItem> &items, const QString &current)
{
    std::optional<AppCastItem> newest;
    for (const AppCastItem &item : items) {
        // Feed order does not matter. Of two equal versions the first stays, as the comparison is
        // strict.
        if (compareVersions(item.version, current) > 0 && (!newest || compareVersions(item.version, newest->version) > 0))
            newest = item;
    }
    return newest;
}

} // namespace appcast

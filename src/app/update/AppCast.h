#pragma once
// Reading an appcast feed (RSS 2.0 with one item per release) and comparing
// versions. Only what the update notice needs is read: each item's version
// and the web page that offers it. Nothing of a feed is ever downloaded or run.
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

struct AppCastItem
{
    QString version; // the version shown to users ("1.2.0")
    QString title;
    QUrl page; // an http(s) page to open, or empty
};

namespace appcast {

// A feed lists a few releases: what a feed holds beyond these is not kept.
inline constexpr qsizetype kMaxItems = 1000;
inline constexpr qsizetype kMaxVersionLength = 40;
inline constexpr qsizetype kMaxLinkLength = 2048;

// The feed's items; none when the text is not an appcast. An item's version
// comes from its enclosure's short version string or version, else from a
// version element; its page from its link, else the channel's link (only
// http and https, at most kMaxLinkLength characters). Items without a
// version, or with one longer than kMaxVersionLength, are left out; titles
// are cut to a message's length; reading stops once kMaxItems are kept.
// Takes time with the feed's length: run it off the UI thread.
[[nodiscard]] std::optional<QList<AppCastItem>> parse(const QByteArray &xml, QString *error = nullptr);

// Numeric comparison of dotted versions ("1.10" > "1.9"); < 0, 0 or > 0.
int compareVersions(const QString &a, const QString &b);

// The newest item whose version is above `current`, if any.
[[nodiscard]] std::optional<AppCastItem> newerThan(const QList<AppCastItem> &items, const QString &current);

} // namespace appcast

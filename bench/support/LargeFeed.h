#pragma once
// The update feed of the benchmarks that read a large one.
#include <QByteArray>

namespace bench {

// An appcast of about 30 MiB: 60,000 entries of notes without a release,
// then the one release (9.9.9).
inline QByteArray largeFeed()
{
    QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?><rss version="2.0" xmlns:sparkle="urn:s"><channel>)"
                     "<link>https://brevane.example/download</link>";
    const QByteArray notes(480, 'n');
    for (int i = 0; i < 60000; ++i)
        xml += "<item><title>Note " + QByteArray::number(i) + "</title><description>" + notes + "</description></item>";
    return xml + R"(<item><title>New</title><enclosure sparkle:version="9.9.9"/></item></channel></rss>)";
}

} // namespace bench

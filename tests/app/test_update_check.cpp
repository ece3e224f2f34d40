// The update check: reading appcast feeds, comparing versions, and telling
// the user about a newer version without ever fetching it.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "AppFixture.h"
#include "app/update/AppCast.h"
#include "app/update/UpdateCheck.h"
#include "app/update/UpdateNotice.h"
#include "core/common/OutsideText.h"
#include "support/HttpFake.h"
#include "support/LogCapture.h"

using testing_support::HttpFake;

namespace {

// A feed with one item per (version, page); an empty page leaves the link out.
QByteArray feed(const QList<QPair<QString, QString>> &items)
{
    // The channel's own link stands ahead of the items; it is the page the tests expect for an
    // item whose link is refused.
    QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
<channel><title>Brevane Wallet</title><link>https://brevane.example/download</link>)";
    for (const auto &[version, page] : items) {
        // Texts go into the XML unescaped, so callers must pass versions and pages without markup
        // characters.
        xml += "<item><title>Version " + version.toUtf8() + "</title>";
        if (!page.isEmpty())
            xml += "<link>" + page.toUtf8() + "</link>";
        // The raw string ends at the parenthesis and quote together, so the quote just before them
        // belongs to the XML and opens the attribute value; the next raw string starts with the
        // one that closes it. Version 1.2.0 thus gives sparkle:version="1.2.0", and an empty
        // version gives an empty attribute, not a missing one.
        xml += R"(<enclosure url="https://brevane.example/files/Setup.exe" sparkle:version=")" + version.toUtf8()
               + R"(" length="1" type="application/octet-stream"/></item>)";
    }
    return xml + "</channel></rss>";
}

// The tests below tell two outcomes apart: no value for input that is not a readable feed, and a
// list for one that is.
std::optional<QList<AppCastItem>> parse(const QByteArray &xml)
{
    return appcast::parse(xml);
}

} // namespace

TEST(AppCast, ReadsVersionsAndPages)
{
    // Three items go in: a good one, one whose link has a scheme other than http(s), and one with
    // an empty version that must vanish without spoiling the others.
    const auto items = parse(feed({{"1.2.0", "https://brevane.example/v1.2"}, {"1.10.1", "javascript:alert(1)"}, {"", ""}}));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2) << "an item without a version is left out";
    EXPECT_EQ(items->at(0).version, QStringLiteral("1.2.0"));
    EXPECT_EQ(items->at(0).page, QUrl(QStringLiteral("https://brevane.example/v1.2")));
    EXPECT_EQ(items->at(1).page, QUrl(QStringLiteral("https://brevane.example/download")))
        << "a page that is not http(s) falls back to the channel's";

    // The short version string wins; a version element serves too.
    const auto other = parse(R"(<rss xmlns:sparkle="urn:any"><channel>
        <item><enclosure sparkle:shortVersionString="2.0" sparkle:version="200"/></item>
        <item><sparkle:version>1.5</sparkle:version></item></channel></rss>)");
    // The sparkle prefix is bound to a different URI here than in feed(), and both items must
    // still be read. The first carries 2.0 and 200 and must answer 2.0; the second has no
    // enclosure at all.
    ASSERT_TRUE(other);
    ASSERT_EQ(other->size(), 2);
    EXPECT_EQ(other->at(0).version, QStringLiteral("2.0"));
    EXPECT_EQ(other->at(1).version, QStringLiteral("1.5"));

    // In turn: empty input, plain text, well-formed XML with another root, and a feed cut off
    // inside an open item. A partly read feed must not pass for a complete one.
    for (const char *bad : {"", "not xml at all", "<html><body>Not found</body></html>", "<rss><channel><item>"})
        EXPECT_FALSE(parse(bad)) << bad;
}

// A feed may be megabytes (up to the body cap): only what the notice needs,
// of a bounded number of items, is kept.
TEST(AppCast, KeepsABoundedPartOfAnyFeed)
{
    // Five items more than the cap, numbered from 0. Keeping the first kMaxItems in feed order
    // makes the last one kept number kMaxItems - 1.
    QList<QPair<QString, QString>> many;
    for (int i = 0; i < appcast::kMaxItems + 5; ++i)
        many.append({QStringLiteral("1.0.%1").arg(i), QString()});
    const auto capped = parse(feed(many));
    ASSERT_TRUE(capped);
    ASSERT_EQ(capped->size(), appcast::kMaxItems);
    EXPECT_EQ(capped->last().version, QStringLiteral("1.0.%1").arg(appcast::kMaxItems - 1));

    // The "1." in front puts this version two characters over the limit; the page below is over
    // its own limit by the length of its prefix.
    const QString longVersion = QStringLiteral("1.") + QString(appcast::kMaxVersionLength, u'1');
    const QString longPage = QStringLiteral("https://brevane.example/") + QString(appcast::kMaxLinkLength, u'p');
    QByteArray xml = feed({{"2.0", longPage}, {longVersion, ""}});
    // The searched text must match what feed() writes exactly, otherwise nothing is replaced and
    // the title check below proves nothing.
    xml.replace("<title>Version 2.0</title>", "<title>" + QByteArray(100000, 't') + "</title>");
    const auto odd = parse(xml);
    ASSERT_TRUE(odd);
    ASSERT_EQ(odd->size(), 1) << "a version longer than any release's is none";
    EXPECT_EQ(odd->first().version, QStringLiteral("2.0"));
    // The slack of 60 makes this a check that the title of 100000 characters was cut, not a check
    // of its exact length.
    EXPECT_LE(odd->first().title.size(), outside_text::kMaxLength + 60);
    EXPECT_EQ(odd->first().page, QUrl(QStringLiteral("https://brevane.example/download")))
        << "a page longer than any link falls back to the channel's";
}

TEST(AppCast, ComparesVersionsNumerically)
{
    // As text, 1.10 would sort before 1.9. Parts that are absent count as zero, so 1.0 equals
    // 1.0.0, and a text without numbers ranks below 0.0.1.
    const struct
    {
        const char *a;
        const char *b;
        int sign;
    } cases[] = {{"1.10", "1.9", 1}, {"1.0", "1.0.0", 0}, {"2", "1.9.9", 1}, {"1.0.0", "1.0.1", -1}, {"junk", "0.0.1", -1}};
    for (const auto &c : cases) {
        const int got = appcast::compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Reduces any result to -1, 0 or 1, since only the sign is compared: 7 gives 1 - 0 = 1,
        // and -3 gives 0 - 1 = -1.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    }
    // The newest version sits in the middle, so taking the first or the last item would fail. The
    // second check asks for strictly newer: 1.3.0 is no update to itself.
    const QList<AppCastItem> items{{"1.1.0", {}, {}}, {"1.3.0", {}, {}}, {"1.2.0", {}, {}}};
    EXPECT_EQ(appcast::newerThan(items, QStringLiteral("1.0.0"))->version, QStringLiteral("1.3.0"));
    EXPECT_FALSE(appcast::newerThan(items, QStringLiteral("1.3.0")));
}

TEST(UpdateCheckFeed, NewerSameMissingUnreachableAndGarbage)
{
    HttpFake http;
    testing_support::LogCapture log;
    const QString path = UpdateCheck::kFeedPath;
    // Megabytes of release notes around the versions.
    QByteArray large = feed({{"1.0.0", ""}, {"1.2.0", ""}});
    // 8 << 20 is 8388608 bytes of title, placed before the enclosure, so the parser has to get
    // past all of it to reach the version that counts.
    large.replace("<title>Version 1.2.0</title>", "<title>" + QByteArray(8 << 20, 'n') + "</title>");
    const struct
    {
        const char *name;
        std::optional<HttpFake::Reply> reply; // none: nothing listens
        std::optional<QString> newer;
        const char *logged;
    } cases[] = {
        {"newer", HttpFake::Reply::text(feed({{"1.0.0", ""}, {"1.1.0", ""}}), "application/xml"), "1.1.0", ""},
        {"same", HttpFake::Reply::text(feed({{"1.0.0", ""}}), "application/rss+xml"), std::nullopt, ""},
        {"megabytes", HttpFake::Reply::text(large, "application/xml"), "1.2.0", ""},
        {"missing", HttpFake::Reply::text("", "text/html", 404), std::nullopt, "Update Check :: no feed at "},
        {"garbage", HttpFake::Reply::text("<html>oops</html>", "text/html"), std::nullopt,
         "Update Check :: unreadable feed"},
        {"unreachable", std::nullopt, std::nullopt, "Update Check :: no feed at "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString host = http.origin();
        if (c.reply)
            http.route(path, *c.reply);
        else
            host = app_test::closedOrigin();
        UpdateCheck check(UpdateCheck::feedUrl(host), QStringLiteral("1.0.0"));
        const std::optional<AppCastItem> found = testing_support::runTask(check.check());
        // A failed check answers the same as an up-to-date one, no item; the log line is what sets
        // them apart.
        EXPECT_EQ(found ? std::optional<QString>(found->version) : std::nullopt, c.newer);
        // An empty text ends at its first character, so cases without an expected message skip the
        // log check; they don't assert a silent log.
        if (*c.logged)
            EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged)));
    }
}

TEST(UpdateCheckFeed, NoticeOpensThePageAndNothingIsDownloaded)
{
    HttpFake http;
    http.route(UpdateCheck::kFeedPath,
               HttpFake::Reply::text(feed({{"9.9.9", "https://brevane.example/release/9.9.9"}}), "application/xml"));
    app_test::LinkRecorder links;
    QWidget window;
    window.show();

    UpdateCheck check(UpdateCheck::feedUrl(http.origin()), QStringLiteral("1.0.0"));
    QMessageBox *notice = nullptr;
    // The connection names no receiver object, so it lasts as long as check does, and the lambda
    // writes through references to this test's locals.
    QObject::connect(&check, &UpdateCheck::updateAvailable, [&](const AppCastItem &item) {
        notice = showUpdateNotice(&window, item, QStringLiteral("1.0.0"), http.origin());
    });
    check.checkNow();
    // checkNow() hands over its result by signal, so events must run first. Waiting for the
    // finished count, not for the notice, lets a missing notice fail at the next line instead of
    // as a timeout.
    ASSERT_TRUE(app_test::spinUntil([&] { return check.finishedChecks() == 1; }));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("Brevane Wallet 9.9.9 is available. You have version 1.0.0."));
    EXPECT_FALSE(notice->isModal());

    // The button is found by its object name and used at once; renaming it in the notice would
    // give null here.
    notice->findChild<QPushButton *>(QStringLiteral("downloadButton"))->click();
    EXPECT_EQ(links.opened, QList<QUrl>{QUrl(QStringLiteral("https://brevane.example/release/9.9.9"))});
    EXPECT_EQ(http.requests().size(), 1) << "only the feed was fetched";
    notice->close();
    app_test::flush();
}

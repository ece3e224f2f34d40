// The token list import: what each entry stores, and bad entries skipped.
#include <QJsonObject>
#include <gtest/gtest.h>

#include "SyncFixture.h"
#include "core/decimal/OutsideNumber.h"
#include "store/sync/TokenListItem.h"

using sync_test::json;
using testing_support::HttpFake;
using testing_support::LogCapture;

namespace {

// Starts the app before each test, so the tests only serve a document, run the import and look at
// the table.
class TokenListTest : public sync_test::SyncTest
{
protected:
    void SetUp() override { start(); }

    // Sets the reply for the list's path; a later call replaces the document for the next import.
    void serve(const char *document)
    {
        http.route(QStringLiteral("/tokensApp.json"), HttpFake::Reply::json(json(document)));
    }

    // Reads the columns in the order of the expected rows: contract, name, ticker, icon, decimals,
    // active flag, price, chain. Rows come in the order they were first stored.
    QList<QStringList> tokens()
    {
        return rows(QStringLiteral("SELECT tokenContract, tokenName, tokenTicker, tokenIcon, tokenDecimal, tokenIsActivate, "
                                   "tokenPriceUSD, tokenChainId FROM token ORDER BY id"));
    }
};

} // namespace

// The entries cover the loose forms that are accepted: decimals as text, as a fraction (6.7 is cut
// to 6) or absent (0), a logo that is null or absent (both stored as "NULL"), a chain id as number
// or text, and an unknown extra member. The first and last addresses differ only in the case of AA
// and so make one row.
TEST_F(TokenListTest, StoresEachEntry)
{
    serve(R"({"name": "list", "tokens": [
      {"name": "Wrapped", "symbol": "WBRV", "logoURI": "https://i.test/w.png", "decimals": "18",
       "address": "0x00000000000000000000000000000000000000AA", "chainId": 9898},
      {"name": "Six", "symbol": "SIX", "logoURI": null, "decimals": 6.7,
       "address": "0x00000000000000000000000000000000000000bb", "chainId": "137", "extra": [1]},
      {"name": "Bare", "symbol": "BARE", "address": "0x00000000000000000000000000000000000000cc", "chainId": 9898},
      {"name": "Wrapped again", "symbol": "WBRV2", "logoURI": "https://i.test/w2.png", "decimals": 8,
       "address": "0x00000000000000000000000000000000000000aa", "chainId": 137}
    ]})");
    run(controller->updateTokenFromServer());
    EXPECT_EQ(tokens(), (QList<QStringList>{
                            // Listed twice: the second entry's texts, the first entry's chain.
                            {"0x00000000000000000000000000000000000000aa", "Wrapped again", "WBRV2", "https://i.test/w2.png",
                             "8", "1", "0", "9898"},
                            {"0x00000000000000000000000000000000000000bb", "Six", "SIX", "NULL", "6", "1", "0", "137"},
                            {"0x00000000000000000000000000000000000000cc", "Bare", "BARE", "NULL", "0", "1", "0", "9898"},
                        }));
}

// Each entry but the last has one fault, mostly named by its symbol. The good entry stands last on
// purpose: it is stored only if the failures before it did not end the loop.
TEST_F(TokenListTest, BadEntriesAreSkippedAndLaterOnesStored)
{
    LogCapture log;
    // The CHECKSUM address has mixed case and differs in one letter (D2e4 for D2E4) from the one
    // ChecksEachMember accepts.
    serve(R"({"tokens": [
      {"name": 5, "symbol": "NUM", "decimals": 18, "address": "0x0000000000000000000000000000000000000001", "chainId": 9898},
      {"name": "A", "symbol": "BADADDR", "decimals": 18, "address": "0x12", "chainId": 9898},
      {"name": "A", "symbol": "NOPREFIX", "decimals": 18, "address": "0000000000000000000000000000000000000002", "chainId": 9898},
      {"name": "A", "symbol": "CHECKSUM", "decimals": 18, "address": "0x52908400098527886E0F7030069857D2e4169EE7", "chainId": 9898},
      {"name": "A", "symbol": "DEC", "decimals": "eighteen", "address": "0x0000000000000000000000000000000000000003", "chainId": 9898},
      {"name": "A", "symbol": "BIGDEC", "decimals": 300, "address": "0x0000000000000000000000000000000000000004", "chainId": 9898},
      {"name": "A", "symbol": "CHAIN", "decimals": 18, "address": "0x0000000000000000000000000000000000000005", "chainId": "98/98"},
      {"name": "A", "symbol": "NOCHAIN", "decimals": 18, "address": "0x0000000000000000000000000000000000000006"},
      {"name": "A", "symbol": "LOGO", "logoURI": 7, "decimals": 18, "address": "0x0000000000000000000000000000000000000007", "chainId": 9898},
      "not a map",
      {"name": "Good", "symbol": "GOOD", "decimals": 18, "address": "0x0000000000000000000000000000000000000008", "chainId": 9898}
    ]})");
    run(controller->updateTokenFromServer());
    EXPECT_EQ(rows(QStringLiteral("SELECT tokenTicker FROM token")), (QList<QStringList>{{"GOOD"}}));
    int skipped = 0;
    // Counts the lines by their common start, so 10 of the 11 entries must each be reported once,
    // whatever the reason given.
    for (const QString &line : log.lines())
        skipped += line.startsWith(QLatin1String("Fetching Token List Error == entry ")) ? 1 : 0;
    EXPECT_EQ(skipped, 10);
}

// An empty list, a list of the wrong type, a missing list and a failed request all store nothing
// and stay quiet; only an answer that is not a map is logged.
TEST_F(TokenListTest, DocumentsWithoutAList)
{
    LogCapture log;
    for (const char *document : {R"({"tokens": []})", R"({"tokens": "none"})", R"({})"}) {
        serve(document);
        run(controller->updateTokenFromServer());
    }
    http.route(QStringLiteral("/tokensApp.json"), HttpFake::Reply::json(QJsonObject{}, 404));
    run(controller->updateTokenFromServer());
    EXPECT_TRUE(tokens().isEmpty());
    // Has to come before the next import, which writes to the same capture.
    EXPECT_FALSE(log.contains(QStringLiteral("Fetching Token List Error")));

    serve(R"([1, 2])");
    run(controller->updateTokenFromServer());
    EXPECT_TRUE(log.contains(QStringLiteral("Fetching Token List Error == the answer is not a map")));
}

TEST(TokenListItem, ChecksEachMember)
{
    // Blanks around the decimals are dropped, so " 12 " gives 12, and the numeric chain id becomes
    // the text "137". The address keeps its capitals here; the lower case seen in the stored rows
    // is not made by read().
    const TokenListItem item = TokenListItem::read(json(
        R"({"name": "N", "symbol": "S", "logoURI": "u", "decimals": " 12 ", "address": "0x52908400098527886E0F7030069857D2E4169EE7", "chainId": 137})"));
    EXPECT_EQ(item, (TokenListItem{"N", "S", QStringLiteral("u"), 12, "0x52908400098527886E0F7030069857D2E4169EE7", "137"}));
    // The fraction is cut off, not rounded: "6.9" gives 6.
    EXPECT_EQ(
        TokenListItem::read(
            json(
                R"({"name": "N", "symbol": "S", "decimals": "6.9", "address": "0x0000000000000000000000000000000000000001", "chainId": "9898"})"))
            .decimals,
        6);
    EXPECT_THROW(
        (void)TokenListItem::read(json(
            R"({"name": "N", "symbol": "S", "decimals": true, "address": "0x0000000000000000000000000000000000000001", "chainId": 1})")),
        std::invalid_argument);
    // Decimals are left out, which is allowed, so the fractional chain id is what gets refused.
    EXPECT_THROW(
        (void)TokenListItem::read(json(
            R"({"name": "N", "symbol": "S", "address": "0x0000000000000000000000000000000000000001", "chainId": 1.5})")),
        std::invalid_argument);
    // A digit text too long to read cheaply is refused before it is read.
    const QJsonObject longDecimals{{"name", "N"},
                                   {"symbol", "S"},
                                   {"decimals", QString(100000, u'9')},
                                   {"address", "0x0000000000000000000000000000000000000001"},
                                   {"chainId", 1}};
    // Expects the error type of the outside-number check, where the cases above expect
    // std::invalid_argument.
    EXPECT_THROW((void)TokenListItem::read(longDecimals), outside_number::OutOfRange);
}

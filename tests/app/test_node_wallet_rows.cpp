// The node wallets worked out without widgets: the merge by id, the text
// form of the service's fields, expiry, locations, what a list row and the
// middle pane show, and the node information dialog's rows.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "app/modules/node/info/NodeInfoRows.h"
#include "app/modules/node/wallets/NodeWalletList.h"
#include "app/modules/node/wallets/NodeWalletRows.h"
#include "app/modules/node/wallets/NodeWalletRules.h"
#include "core/utils/Web3Utils.h"
#include "support/QStringPrinting.h"

namespace test_node_wallet_rows {

namespace nw = node_wallets;

namespace {

// Builds wallet entries from JSON literals and checks what the node wallet functions make of them:
// an answer becomes a list of maps, merge folds it into the wallets already held, and the row
// functions turn one entry into display text. Entries are loose maps whose values may be booleans,
// numbers or texts, so many expectations concern missing, null or mistyped fields. A literal that
// does not parse gives an empty map here, not a failure. The current time is passed in as kNow
// where expiry matters.
QVariantMap entry(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object().toVariantMap();
}

QList<QVariantMap> list(const char *json)
{
    // The optional is dereferenced unchecked, which holds because array() gives an array even for
    // a literal that does not parse; such a literal becomes an empty list.
    return *nw::objectsOf(QJsonDocument::fromJson(QByteArray(json)).array());
}

// The service's expiry fields are in seconds, so walletNodeExpire 1700000000 is exactly this
// instant.
const qint64 kNow = 1700000000000; // ms

} // namespace

TEST(NodeWalletRules, TextFormsReadJsonValuesAlike)
{
    const QVariantMap e = entry(R"({"a": true, "b": "true", "c": 7, "d": "7", "e": null, "f": 1.5})");
    EXPECT_EQ(nw::textOf(e, "a"), "true");
    EXPECT_EQ(nw::textOf(e, "b"), "true");
    EXPECT_EQ(nw::textOf(e, "c"), "7");
    EXPECT_EQ(nw::textOf(e, "d"), "7");
    // A null field and an absent one read alike, as the text "null", so callers cannot tell them
    // apart by textOf.
    EXPECT_EQ(nw::textOf(e, "e"), "null");
    EXPECT_EQ(nw::textOf(e, "absent"), "null");
    EXPECT_EQ(nw::textOf(e, "f"), "1.5");
    // An answer that is no array gives no list at all, which keeps a bad answer distinct from an
    // empty one.
    EXPECT_FALSE(nw::objectsOf(QJsonObject{}).has_value());
}

TEST(NodeWalletRules, MergeByIdTextCountsAndKeepsWhatTheWalletAdded)
{
    QList<QVariantMap> wallets;
    nw::Counts counts = nw::merge(wallets, list(R"([
        {"walletID": 1, "walletAddress": "0x1111111111111111111111111111111111111111", "walletBuyKey": true,
         "walletNodeRunning": true, "walletNodeName": "a", "walletNodeIP": "10.0.0.1", "walletNodeExpire": 100},
        {"walletID": "2", "walletBuyKey": "true", "walletNodeRunning": "false"},
        {"walletID": 3, "walletBuyKey": false}])"));
    // One bought wallet runs, one is stopped and one is not bought. The second wallet's flags are
    // texts, and "false" must count as stopped, not as a non-empty and so true value.
    EXPECT_EQ(counts, (nw::Counts{1, 1, 1}));
    ASSERT_EQ(wallets.size(), 3);
    // These fields are not in the answers; they stand for what is added to an entry afterwards and
    // must outlive the next merge.
    wallets[0].insert(nw::kLocation, "Here");
    wallets[0].insert(nw::kBalance, "1.0");
    wallets[1].insert(nw::kLocation, "There");

    // The same ids the other way round (text and number); the service's
    // state is taken, a renewed key's expiry and a moved node's IP too.
    counts = nw::merge(wallets, list(R"([
        {"walletID": "1", "walletAddress": "0x2222222222222222222222222222222222222222", "walletBuyKey": true,
         "walletNodeRunning": false, "walletNodeName": "renamed", "walletNodeIP": "10.0.0.1", "walletNodeExpire": 900},
        {"walletID": 2, "walletBuyKey": true, "walletNodeRunning": true, "walletNodeIP": "10.9.9.9"}])"));
    // The counts cover the answer, not the list held: the unbought third wallet is still in the
    // list, yet the last count is 0.
    EXPECT_EQ(counts, (nw::Counts{1, 1, 0}));
    ASSERT_EQ(wallets.size(), 3); // the missing third stays
    EXPECT_EQ(nw::textOf(wallets[0], nw::kNodeName), "renamed");
    EXPECT_EQ(nw::textOf(wallets[0], nw::kNodeExpire), "900");
    // The address is kept from the first answer although the second one gives another, unlike the
    // name and the expiry, which are replaced.
    EXPECT_EQ(nw::textOf(wallets[0], nw::kWalletAddress), "0x1111111111111111111111111111111111111111");
    EXPECT_EQ(nw::textOf(wallets[0], nw::kLocation), "Here");
    EXPECT_EQ(nw::textOf(wallets[0], nw::kBalance), "1.0");
    EXPECT_FALSE(nw::isRunning(wallets[0]));
    // The IP changed: its location is looked up again.
    EXPECT_EQ(nw::textOf(wallets[1], nw::kNodeIp), "10.9.9.9");
    // The second wallet had no IP before, so a first IP counts as a change too, and "There" is
    // dropped.
    EXPECT_FALSE(nw::has(wallets[1], nw::kLocation));
    // Ids are compared as text, so "2" finds its entry whether the service sent a number or a
    // string.
    EXPECT_EQ(nw::indexOf(wallets, "2"), 1);
    EXPECT_EQ(nw::indexOf(wallets, "4"), -1);
}

// A list longer than the screen holds is cut: the answer's first
// kMaxWallets objects are read, and new ids beyond them are left out; the
// merge worked out for the screen also gives every row and the ids' places.
TEST(NodeWalletRules, AListIsHeldToItsCap)
{
    QJsonArray many;
    // Ids run from 1, so id n sits at position n - 1; even ids are bought, odd ones are not.
    for (int i = 1; i <= nw::kMaxWallets + 5; ++i)
        many.append(QJsonObject{{"walletID", i}, {"walletBuyKey", i % 2 == 0}});
    many.append("not a wallet");
    int leftOut = 0;
    const auto objects = nw::objectsOf(many, &leftOut);
    ASSERT_TRUE(objects.has_value());
    EXPECT_EQ(objects->size(), nw::kMaxWallets);
    // The trailing string is no object and is not counted: 5 are left out, not 6.
    EXPECT_EQ(leftOut, 5);

    const auto merged = nw::mergeAnswer({}, many, kNow);
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(merged->list.entries.size(), nw::kMaxWallets);
    EXPECT_EQ(merged->list.rows.size(), nw::kMaxWallets);
    // The literal ids tie this test to a cap of 20000: the last id kept is "20000" at position
    // 19999, and "20001" is the first one cut. A changed cap needs them changed too.
    EXPECT_EQ(merged->list.index.value("20000"), nw::kMaxWallets - 1);
    EXPECT_FALSE(merged->list.index.contains("20001"));
    EXPECT_EQ(merged->leftOut, 5);
    // The odd ids up to 19999 make 10000 unbought wallets. Those beyond the cap, such as 20001,
    // are not counted.
    EXPECT_EQ(merged->counts.unbought, nw::kMaxWallets / 2);

    // A full list takes no new id, and still takes what a known one says.
    QList<QVariantMap> full = merged->list.entries;
    QHash<QString, int> index = merged->list.index;
    // The index goes along with the list and must describe it, since it gives the ids' places. Id
    // "7" is at position 6, where its new name has to land.
    nw::merge(full, list(R"([{"walletID": 99999}, {"walletID": "7", "walletNodeName": "seven"}])"), &index);
    EXPECT_EQ(full.size(), nw::kMaxWallets);
    EXPECT_EQ(nw::textOf(full.at(6), nw::kNodeName), "seven");
    EXPECT_FALSE(nw::mergeAnswer({}, QJsonObject{}, kNow).has_value());
}

TEST(NodeWalletRules, ExpiryIsStrictlyAfterTheSecondsTimesAThousand)
{
    struct Case
    {
        const char *json;
        bool expired;
    };
    // A missing or null expiry never expires, while a text that is no number counts as 0 and is
    // long past. "1699999999.9" is cut to 1699999999 and has expired; rounded to 1700000000 it
    // would not have. 1e300 times a thousand fits no 64-bit integer and must still count as far
    // ahead.
    const Case cases[] = {
        {R"({})", false}, // absent: never
        {R"({"walletNodeExpire": null})", false},
        {R"({"walletNodeExpire": 1700000000})", false}, // the very instant
        {R"({"walletNodeExpire": 1699999999})", true},
        {R"({"walletNodeExpire": "1699999999.9"})", true}, // cut toward zero
        {R"({"walletNodeExpire": "soon"})", true},         // no number: the epoch
        {R"({"walletNodeExpire": 1e300})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(nw::isExpired(entry(c.json), kNow), c.expired);
    }
}

TEST(NodeWalletRules, LocationsAndAddresses)
{
    const QJsonObject full{{"city", "Town"}, {"region", "Shire"}, {"country", "ZZ"}};
    EXPECT_EQ(nw::locationOf(QJsonValue(full), "1.2.3.4"), "Town, Shire, ZZ");
    QJsonObject noRegion = full;
    noRegion.remove("region");
    // All three names are needed: with one missing the IP is shown instead of a partial place.
    EXPECT_EQ(nw::locationOf(QJsonValue(noRegion), "1.2.3.4"), "1.2.3.4");
    EXPECT_EQ(nw::locationOf(std::nullopt, "1.2.3.4"), "1.2.3.4");
    // Names only, each cut short: a 10 MiB city is a short one, an object is no place.
    QJsonObject huge = full;
    huge.insert("city", QString(10 * 1024 * 1024, 'c'));
    EXPECT_EQ(nw::locationOf(QJsonValue(huge), "1.2.3.4"), QString(nw::kPlaceTextMax, 'c') + ", Shire, ZZ");
    // One name of the wrong type drops the whole place, just as a missing one does.
    for (const QJsonValue &notAName : {QJsonValue(QJsonObject{{"name", "Town"}}), QJsonValue(QJsonArray{"Town"}),
                                       QJsonValue(7), QJsonValue(QJsonValue::Null)}) {
        QJsonObject odd = full;
        odd.insert("city", notAName);
        EXPECT_EQ(nw::locationOf(QJsonValue(odd), "1.2.3.4"), "1.2.3.4");
    }

    for (const char *ip : {"127.0.0.1", "::1", "2001:db8::7"})
        EXPECT_TRUE(nw::isIpAddress(ip)) << ip;
    // Only a bare address passes: no host name, path, zone or extra part. "null" is listed because
    // textOf gives it for an absent field.
    for (const char *ip : {"", "null", "localhost", "1.2.3.4/../x", "fe80::1%eth0", "1.2.3.4.5"})
        EXPECT_FALSE(nw::isIpAddress(ip)) << ip;

    EXPECT_EQ(nw::addressOf(entry(R"({"walletAddress": "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed"})")),
              QStringLiteral("0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed"));
    // The second address differs from the accepted one only in the case of its last letter, which
    // breaks the mixed-case checksum. Absent, short and foreign texts give no address either.
    for (const char *json : {R"({})", R"({"walletAddress": "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAeD"})",
                             R"({"walletAddress": "0x12"})", R"({"walletAddress": "javascript:void 0"})"})
        EXPECT_FALSE(nw::addressOf(entry(json)).has_value()) << json;
}

TEST(NodeWalletRows, ListRowShowsStateRewardAndExpiry)
{
    // Expired while its node still runs: red in the list, and "Expired".
    node_rows::ListRow row = node_rows::listRow(entry(R"({"walletID": 5, "walletBuyKey": true,
        "walletNodeRunning": true, "walletNodeName": "n", "walletNodeKey": "ABCDEFGHIJKLMNOPQRST",
        "walletNodeExpire": 1600000000, "balance": "12.5", "address": "Town, Shire, ZZ"})"),
                                                kNow);
    EXPECT_EQ(row.walletId, "5");
    EXPECT_TRUE(row.bought);
    EXPECT_TRUE(row.expired);
    // The dot needs a running node and an expiry that has not passed; this node runs, but its key
    // expired.
    EXPECT_FALSE(row.dotGreen);
    EXPECT_EQ(row.keyShort, "ABCDE...PQRST"); // 20 characters keep 5 + 5
    EXPECT_EQ(row.reward, QStringLiteral("12.5000 BRVN"));
    EXPECT_EQ(row.location, "Town, Shire, ZZ");

    row = node_rows::listRow(entry(R"({"walletID": 6, "walletBuyKey": "true", "walletNodeRunning": "true"})"), kNow);
    EXPECT_TRUE(row.dotGreen);
    // A balance that was not read gives no reward, so it cannot be mistaken for 0.
    EXPECT_FALSE(row.reward.has_value());
    // An absent location shows as empty, not as the "null" that textOf would give.
    EXPECT_EQ(row.location, "");

    row = node_rows::listRow(entry(R"({"walletID": 7, "walletBuyKey": false,
        "walletAddress": "0x1111111111111111111111111111111111112222"})"),
                             kNow);
    EXPECT_FALSE(row.bought);
    // The short form keeps 8 characters at each end, the first 8 including "0x".
    EXPECT_EQ(row.addressShort, "0x111111...11112222");
}

TEST(NodeWalletRows, MiddlePaneClaimFromTenAndRenewOnlyWhenExpired)
{
    struct Case
    {
        const char *json;
        bool claim;
        bool renew;
        QString claimValue;
    };
    // Claiming starts at 10 inclusive and is not blocked by an expired key, as the second row
    // shows. Renewing needs a bought key as well as a past expiry, so the last row offers neither.
    const Case cases[] = {
        {R"({"walletBuyKey": true, "balance": "9.9999"})", false, false, "9.9999"},
        {R"({"walletBuyKey": true, "balance": "10.0", "walletNodeExpire": 1600000000})", true, true, "10.0"},
        {R"({"walletBuyKey": true})", false, false, "-"}, // not read yet
        {R"({"walletBuyKey": false, "walletNodeExpire": 1600000000})", false, false, "-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const node_rows::WalletPane pane = node_rows::walletPane(entry(c.json), kNow);
        EXPECT_EQ(pane.claimEnabled, c.claim);
        EXPECT_EQ(pane.renewKey, c.renew);
        // The claim value is the balance's text as it came: "10.0" is not padded to four decimals,
        // unlike the balances below.
        EXPECT_EQ(pane.claimValue, c.claimValue);
    }
    const node_rows::WalletPane pane = node_rows::walletPane(
        entry(R"({"walletBuyKey": true, "walletNodeRunning": true, "walletNodeExpire": 1600000000,
                  "balBRV": "3.000000000000000000", "walletAddress": "0x12"})"),
        kNow);
    EXPECT_TRUE(pane.running); // the middle pane's dot knows no expiry
    EXPECT_EQ(pane.brv, "3.0000");
    EXPECT_EQ(pane.brvn, "-") << "not read is no 0";
    // "0x12" is too short for an address, so the pane gets none instead of the raw text.
    EXPECT_FALSE(pane.address.has_value());
    // A total that was not read stays absent, while a real 0.0 is shown as "0.0000".
    EXPECT_EQ(node_rows::totalText(std::nullopt), std::nullopt);
    EXPECT_EQ(node_rows::totalText(15.75), QStringLiteral("15.7500"));
    EXPECT_EQ(node_rows::totalText(0.0), QStringLiteral("0.0000"));
}

// What a node wallet holds is shown cut, never rounded up: the middle pane's
// balances, a row's unclaimed reward and the list's total.
TEST(NodeWalletRows, BalancesAreCutNeverRoundedUp)
{
    const struct
    {
        const char *held;
        const char *shown;
    } cases[] = {
        {"1.999958000000000000", "1.9999"},
        {"0.499958000000000000", "0.4999"},
        {"2", "2.0000"},
        {"0.00009", "0.0000"},
        {"12.34567", "12.3456"},
        {"1e-7", "0.0000"},
        {"not a number", "0.0000"},
        {"-1", "0.0000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.held);
        // The same text fills all three balance fields, so one row checks that they are cut alike.
        const QVariantMap wallet{{nw::kBalBrv, c.held}, {nw::kBalBrvn, c.held}, {nw::kBalance, c.held}, {nw::kBuyKey, true}};
        const node_rows::WalletPane pane = node_rows::walletPane(wallet, kNow);
        EXPECT_EQ(pane.brv, c.shown);
        EXPECT_EQ(pane.brvn, c.shown);
        EXPECT_EQ(node_rows::listRow(wallet, kNow).reward, QString::fromLatin1(c.shown) + QStringLiteral(" BRVN"));
    }
    // The total comes in as a double, not as text, and must be cut the same way: rounded, 9.99999
    // would read 10.0000.
    EXPECT_EQ(node_rows::totalText(1.999958), QStringLiteral("1.9999"));
    EXPECT_EQ(node_rows::totalText(9.99999), QStringLiteral("9.9999"));
}

TEST(NodeInfoRows, RunningOnlyForOneAndAnExpiryThatIsNoNumberIsTheEpoch)
{
    struct Case
    {
        QJsonValue status;
        bool running;
    };
    // The number 1 and the text "1" mean running, but the boolean true does not, unlike
    // walletNodeRunning in the wallet entries.
    for (const Case &c : {Case{1, true}, Case{"1", true}, Case{0, false}, Case{"0", false}, Case{true, false}}) {
        const node_info::InfoRows rows = node_info::infoRows(QJsonObject{{"nodeRunningStatus", c.status}});
        // The status is wrapped in an array because a JSON document holds only an array or an
        // object at its top.
        EXPECT_EQ(rows.running, c.running) << QJsonDocument(QJsonArray{c.status}).toJson().constData();
    }
    const node_info::InfoRows rows = node_info::infoRows(
        QJsonObject{{"nodeType", "Lite Node"}, {"nodePort", 30303}, {"nodeExpiryData", "soon"}});
    EXPECT_EQ(rows.nodeType, "Lite Node");
    EXPECT_EQ(rows.port, "30303");
    // A field the answer lacks is shown as "-".
    EXPECT_EQ(rows.networkId, "-");
    // The expected text is made by the same formatter, because the epoch's local date and hour
    // depend on the machine's time zone.
    EXPECT_EQ(rows.expiry, web3_wallet_backend::Utils::parseTimestamp(QDateTime::fromSecsSinceEpoch(0),
                                                                      QStringLiteral("dd/MM/yyyy hh:mm a")));
}

} // namespace test_node_wallet_rows

// Reading explorer answers into the values stored for each transaction.
#include <QJsonObject>
#include <gtest/gtest.h>

#include <ctime>
#include <random>

#include "SyncFixture.h"
#include "core/decimal/Big.h"
#include "core/decimal/OutsideNumber.h"
#include "core/eth/Units.h"
#include "store/api/JsonText.h"
#include "store/sync/HistoryItems.h"

using namespace history;
using sync_test::json;

namespace {

// Feeds explorer answers in two shapes, nested "own" ones and flat Polygon ones, to the history
// functions and checks the texts that come out for hash, addresses, amounts, nonce, status and
// time. Most cases start from one good JSON text, change a single key through with(), and compare
// the resulting Item or expect an exception. Wei amounts become coin texts with 18 fraction
// digits, and times become milliseconds since 1970 as text. Further tests cover the lists that
// hold the items and refusal(), which judges a finished Item.
const char *kOwnCoin = R"({
  "hash": "0xAA00000000000000000000000000000000000000000000000000000000000001",
  "from": {"hash": "0x1111111111111111111111111111111111111111"},
  "to": {"hash": "0xABCDEF0000000000000000000000000000000000"},
  "value": "1500000000000000000",
  "fee": {"type": "actual", "value": "21000000000000"},
  "nonce": 7,
  "status": "ok",
  "timestamp": "2024-01-01T00:00:00.000000Z"})";

// Takes the object by value, so the caller's copy stays as it was. An Undefined value removes the
// key, which lets a case tell a missing field from one that is present but null.
QJsonObject with(QJsonObject o, const char *key, const QJsonValue &value)
{
    if (value.isUndefined())
        o.remove(QLatin1String(key));
    else
        o.insert(QLatin1String(key), value);
    return o;
}

// Parses the base text anew on each call, so a change made for one case cannot leak into the next.
// Nesting the two overloads changes several keys.
QJsonObject with(const char *base, const char *key, const QJsonValue &value)
{
    return with(json(base).toObject(), key, value);
}

// Runs fn with the process's local time zone set to `zone`.
template <typename Fn>
auto inZone(const char *zone, Fn fn)
{
    // Must be read before the next line overwrites it, since the zone belongs to the whole process
    // and later tests would otherwise run in the wrong one.
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", zone);
    // The C library keeps the zone it has already read; tzset makes it read TZ again, here and
    // after the old value is back.
    tzset();
    auto out = fn();
    // qgetenv gives an empty array for a variable that is not set. Writing that back would leave
    // TZ set to an empty text, which is not the same as having no TZ.
    if (before.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    tzset();
    return out;
}

} // namespace

TEST(HistoryItems, OwnCoinItemMapping)
{
    const Item item = ownCoinItem(json(kOwnCoin));
    EXPECT_EQ(item.hash, QStringLiteral("0xaa00000000000000000000000000000000000000000000000000000000000001"));
    EXPECT_EQ(item.from, QStringLiteral("0x1111111111111111111111111111111111111111"));
    EXPECT_EQ(item.to, QStringLiteral("0xabcdef0000000000000000000000000000000000"));
    // Wei divided by 10^18: 1500000000000000000 is 1.5 coins, padded to 18 fraction digits. The
    // fee of 21000000000000 wei becomes 0.000021 in the same way.
    EXPECT_EQ(item.value, QStringLiteral("1.500000000000000000"));
    EXPECT_EQ(item.fee, QStringLiteral("0.000021000000000000"));
    EXPECT_EQ(item.nonce, QStringLiteral("7"));
    EXPECT_EQ(item.status, Status::Confirm);
    EXPECT_EQ(item.createdAT, QStringLiteral("1704067200000"));

    struct Case
    {
        const char *name;
        QJsonValue status;
        Status expected;
    };
    // Of these four, "ok" alone confirms. A null or missing status counts as failed and does not
    // throw.
    const Case statuses[] = {
        {"ok", QStringLiteral("ok"), Status::Confirm},
        {"error", QStringLiteral("error"), Status::Failed},
        {"null", QJsonValue(QJsonValue::Null), Status::Failed},
        {"missing", QJsonValue(QJsonValue::Undefined), Status::Failed},
    };
    for (const Case &c : statuses) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ownCoinItem(with(kOwnCoin, "status", c.status)).status, c.expected);
    }
}

// A nonce is kept as the text the general JSON reading gives it.
TEST(HistoryItems, NonceTexts)
{
    // Covers spots where number texts tend to differ: negative zero, both sides of 2^53, where
    // doubles stop holding every whole number, a size often written with an exponent, a fraction,
    // and values that are not numbers at all.
    const QJsonValue nonces[] = {0.0,
                                 -0.0,
                                 7.0,
                                 1e15,
                                 9007199254740991.0,
                                 9007199254740992.0,
                                 1e21,
                                 1.5,
                                 -3.0,
                                 QStringLiteral("12"),
                                 QJsonValue(QJsonValue::Null)};
    for (const QJsonValue &nonce : nonces) {
        SCOPED_TRACE(json_text::of(nonce).toStdString());
        // The expected text comes from json_text::of itself, so this pins that the two agree, not
        // how a given number is spelled.
        EXPECT_EQ(ownCoinItem(with(kOwnCoin, "nonce", nonce)).nonce, json_text::of(nonce));
    }
}

TEST(HistoryItems, CoinsFromWei)
{
    struct Case
    {
        const char *wei;
        const char *coins;
    };
    // The last case shows the limit of exactness: the amount passes through a double, and near
    // 123456789012 neighbouring doubles lie about 0.000015 apart. The text therefore keeps 17
    // significant digits, up to .34567, and the other 13 places are zeros.
    const Case cases[] = {
        {"0", "0.000000000000000000"},
        {"1500000000000000000", "1.500000000000000000"},
        {"1", "0.000000000000000001"},
        // Beyond 64-bit integers: read exactly, not clamped or wrapped.
        {"100000000000000000000000", "100000.000000000000000000"},
        {"123456789012345678901234567890", "123456789012.345670000000000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wei);
        EXPECT_EQ(coinsFromWei(QString::fromLatin1(c.wei)), QString::fromLatin1(c.coins));
    }
    // Wei must be plain decimal digits. Empty text, a fraction, a sign, a hex prefix or a stray
    // letter throws and is not read as zero or cut short.
    for (const char *bad : {"", "1.5", "-1", "0x10", "12a", "null"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW((void)coinsFromWei(QString::fromLatin1(bad)), ImportError);
    }
}

// Amounts are read without big numbers where they fit; the text must be the
// one the big-number reading gives, digit for digit.
TEST(HistoryItems, CoinsFromWeiMatchesTheBigNumberReading)
{
    // The reference path: parse as a big integer, turn into whole coins as a double, then print 18
    // fraction digits. The rounding of the double is part of the expected text, so a more exact
    // result would fail here.
    auto bigReading = [](const QString &wei) {
        return Big(eth::unitsToWholeCoinsDouble(BigInt(wei.toStdString()))).toStringAsFixed(18);
    };
    // Values at which a shortcut could go wrong: around one whole coin (10^18), 16 and 17 digits
    // where a double runs out of precision, 2^53 + 1, both sides of 2^64, and the largest 128-bit
    // and 256-bit numbers.
    const char *edges[] = {
        "0",
        "1",
        "9",
        "10",
        "999999999999999999",
        "1000000000000000000",
        "1000000000000000001",
        "1234567890123456",
        "1234567890123457",
        "12345678901234567",
        "99999999999999999",
        "100000000000000001",
        "9007199254740993",
        "9999999999999999999",
        "10000000000000000000",
        "18446744073709551615",
        "18446744073709551616",
        "340282366920938463463374607431768211455",
        "115792089237316195423570985008687907853269984665640564039457584007913129639935",
    };
    for (const char *edge : edges) {
        SCOPED_TRACE(edge);
        const QString wei = QString::fromLatin1(edge);
        EXPECT_EQ(coinsFromWei(wei), bigReading(wei));
    }
    // Random digits, then zeros as round amounts have, at every length.
    std::mt19937_64 random(20240101);
    // The generator has a fixed seed, so each run tries the same 20000 amounts and a failure can
    // be repeated.
    for (int n = 0; n < 20000; ++n) {
        const int length = 1 + int(random() % 30);
        // Between 1 and length digits are random and the rest are zeros: length 5 with 2
        // significant digits could give 37000. The first digit is drawn from 1 to 9, so the number
        // never starts with a zero.
        const int significant = 1 + int(random() % length);
        QString wei;
        for (int i = 0; i < length; ++i)
            wei.append(QLatin1Char(i < significant ? char('0' + (i == 0 ? 1 + random() % 9 : random() % 10)) : '0'));
        // ASSERT stops at the first mismatch and prints the amount; a broken shortcut could
        // otherwise report thousands of failures.
        ASSERT_EQ(coinsFromWei(wei), bigReading(wei)) << wei.toStdString();
    }
}

TEST(HistoryItems, IsoTimesAreInstantsWhateverTheLocalZone)
{
    struct Case
    {
        const char *text;
        qint64 ms;
    };
    // Offsets are taken off to reach UTC, so 02:00+02:00 is midnight UTC. A short fraction is a
    // decimal part and not a count of milliseconds: .5 gives 500.
    const Case cases[] = {
        {"2024-01-01T00:00:00Z", 1704067200000},
        {"2024-01-01T00:00:00.000000Z", 1704067200000},
        {"2024-01-01T00:00:00.9999Z", 1704067200999}, // cut, not rounded
        {"2024-01-01T02:00:00.1239999999+02:00", 1704067200123},
        {"2024-01-01T00:00:00.123Z", 1704067200123},
        {"2024-01-01T00:00:00.5Z", 1704067200500},
        {"2024-01-01T02:00:00+02:00", 1704067200000},
    };
    // Zones on both sides of UTC, one of them with a half-hour offset, so use of the local zone
    // would shift the result. For the text without a zone further down, Kolkata's 05:30 is
    // midnight UTC, hence the same 1704067200000.
    for (const char *zone : {"UTC", "Asia/Kolkata", "America/New_York"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.text);
            const QString ms = inZone(zone, [&] { return isoTimeMs(QString::fromLatin1(c.text)); });
            EXPECT_EQ(ms, QString::number(c.ms));
        }
    }
    // Without a zone the time is local.
    EXPECT_EQ(inZone("Asia/Kolkata", [] { return isoTimeMs(QStringLiteral("2024-01-01T05:30:00")); }),
              QStringLiteral("1704067200000"));
    // Text that is no time throws, so no made-up instant gets stored.
    EXPECT_THROW((void)isoTimeMs(QStringLiteral("yesterday")), ImportError);
}

TEST(HistoryItems, OwnTokenItemTakesFeeAndNonceFromTheDetail)
{
    const char *transfer = R"({
      "tx_hash": "0xBB00000000000000000000000000000000000000000000000000000000000002",
      "from": {"hash": "0x1111111111111111111111111111111111111111"},
      "to": {"hash": "0x2222222222222222222222222222222222222222"},
      "total": {"decimals": "18", "value": "2500000000000000000"},
      "timestamp": "2024-01-01T00:00:01Z"})";
    // The hash comes back in the explorer's own letter case here, while the item built below holds
    // it in lower case. Comparing the two needs the same case on both sides.
    EXPECT_EQ(ownTokenHash(json(transfer)),
              QStringLiteral("0xBB00000000000000000000000000000000000000000000000000000000000002"));
    // The transfer carries no fee, nonce or status. Fee and nonce are copied from the detail as
    // they stand, so the fee is not padded to 18 digits, and the status is Confirm.
    const Item withDetail = ownTokenItem(json(transfer), TrxDetail{QStringLiteral("0.000021"), QStringLiteral("4")});
    EXPECT_EQ(withDetail.hash, QStringLiteral("0xbb00000000000000000000000000000000000000000000000000000000000002"));
    EXPECT_EQ(withDetail.value, QStringLiteral("2.500000000000000000"));
    EXPECT_EQ(withDetail.fee, QStringLiteral("0.000021"));
    EXPECT_EQ(withDetail.nonce, QStringLiteral("4"));
    EXPECT_EQ(withDetail.status, Status::Confirm);
    EXPECT_EQ(withDetail.createdAT, QStringLiteral("1704067201000"));
    // Without a detail the item is still built, with "0" for both fee and nonce.
    const Item without = ownTokenItem(json(transfer), std::nullopt);
    EXPECT_EQ(without.fee, QStringLiteral("0"));
    EXPECT_EQ(without.nonce, QStringLiteral("0"));
}

TEST(HistoryItems, TransactionDetail)
{
    // 21000 gwei: the text of the double, not 18 fraction digits.
    EXPECT_EQ(trxDetail(json(R"({"fee": {"value": "21000000000000"}, "nonce": 12})")),
              (TrxDetail{QStringLiteral("0.000021"), QStringLiteral("12")}));
    // A fee whose value is null reads as "0.0", while an answer with no fee at all throws below.
    // The nonce may come as a number or as text.
    EXPECT_EQ(trxDetail(json(R"({"fee": {"value": null}, "nonce": "3"})")),
              (TrxDetail{QStringLiteral("0.0"), QStringLiteral("3")}));
    for (const char *bad : {R"({"nonce": 1})", R"({"fee": {"value": "1.5"}})", R"("text")"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW((void)trxDetail(json(bad)), ImportError);
    }
    // No answer at all is an error too and does not give an empty detail.
    EXPECT_THROW((void)trxDetail(std::nullopt), ImportError);
}

// Amounts, gas and times arrive as decimal texts in a flat object. The fee is gas times price
// before the division by 10^18; in the large case 10^10 x 10^13 = 10^23 wei, or 100000 coins,
// which no 64-bit integer holds. Unreadable values and times throw ImportError, whereas the gas
// cases expect outside_number::OutOfRange.
TEST(HistoryItems, PolygonItems)
{
    const char *coin = R"({
      "hash": "0xCC00000000000000000000000000000000000000000000000000000000000003",
      "from": "0xAAAA000000000000000000000000000000000000",
      "to": "0xbbbb000000000000000000000000000000000000",
      "value": "250000000000000000",
      "gas": "100000", "gasUsed": "21000", "gasPrice": "30000000000",
      "nonce": "9", "isError": "0", "timeStamp": "1700000000"})";
    const Item c = polygonCoinItem(json(coin));
    EXPECT_EQ(c.hash, QStringLiteral("0xcc00000000000000000000000000000000000000000000000000000000000003"));
    EXPECT_EQ(c.from, QStringLiteral("0xaaaa000000000000000000000000000000000000"));
    EXPECT_EQ(c.value, QStringLiteral("0.250000000000000000"));
    // 100000 x 30000000000 = 3 x 10^15 wei, so 0.003 coins. With gasUsed it would be 21000 x
    // 30000000000 = 6.3 x 10^14 wei, or 0.00063.
    EXPECT_EQ(c.fee, QStringLiteral("0.003000000000000000")); // the gas limit, not gasUsed
    EXPECT_EQ(c.nonce, QStringLiteral("9"));
    EXPECT_EQ(c.status, Status::Confirm);
    // timeStamp is in seconds and the stored time in milliseconds, hence three more zeros.
    EXPECT_EQ(c.createdAT, QStringLiteral("1700000000000"));
    EXPECT_EQ(polygonCoinItem(with(coin, "isError", QStringLiteral("1"))).status, Status::Failed);
    EXPECT_EQ(polygonCoinItem(with(coin, "gas", QStringLiteral("21000"))).fee, QStringLiteral("0.000630000000000000"));
    // gas x gasPrice beyond 64 bits is multiplied exactly.
    EXPECT_EQ(
        polygonCoinItem(with(with(coin, "gas", QStringLiteral("10000000000")), "gasPrice", QStringLiteral("10000000000000")))
            .fee,
        QStringLiteral("100000.000000000000000000"));

    // The token list takes gasUsed and is always confirmed.
    const Item t = polygonTokenItem(with(coin, "isError", QStringLiteral("1")));
    EXPECT_EQ(t.fee, QStringLiteral("0.000630000000000000"));
    EXPECT_EQ(t.status, Status::Confirm);

    EXPECT_THROW((void)polygonCoinItem(with(coin, "timeStamp", QStringLiteral("soon"))), ImportError);
    // Exponent notation is refused even where it would stand for a whole number of wei.
    EXPECT_THROW((void)polygonCoinItem(with(coin, "value", QStringLiteral("1e18"))), ImportError);
    // Gas texts beyond the limits for outside numbers are refused, not read loosely.
    for (const QString &gas : {QStringLiteral("1") + QString(100, u'0'), QString(100000, u'9'), QStringLiteral("-21000"),
                               QStringLiteral("2.1e400")})
        EXPECT_THROW((void)polygonCoinItem(with(coin, "gas", gas)), outside_number::OutOfRange)
            << gas.left(20).toStdString();
}

TEST(HistoryItems, UnreadableOwnItemsAndLists)
{
    EXPECT_THROW((void)ownCoinItem(with(kOwnCoin, "to", QJsonValue(QJsonValue::Null))), ImportError);
    // A contract creation is read with the created contract as its recipient.
    const QJsonObject created{{"hash", "0x00000000000000000000000000000000000000Aa"}};
    // The recipient stays null, and created_contract supplies the address, in lower case like
    // other addresses. Without that key the null recipient throws, as the first check shows.
    const QJsonObject creation = with(with(kOwnCoin, "to", QJsonValue(QJsonValue::Null)), "created_contract", created);
    EXPECT_EQ(ownCoinItem(creation).to, QStringLiteral("0x00000000000000000000000000000000000000aa"));
    EXPECT_THROW((void)ownCoinItem(with(kOwnCoin, "fee", QJsonValue(QJsonValue::Undefined))), ImportError);
    EXPECT_THROW((void)ownCoinItem(with(kOwnCoin, "value", QStringLiteral("ten"))), ImportError);
    // The right shape is not enough: month 13 and day 45 do not exist.
    EXPECT_THROW((void)ownCoinItem(with(kOwnCoin, "timestamp", QStringLiteral("2024-13-45"))), ImportError);
    EXPECT_THROW((void)ownCoinItem(json("[]")), ImportError);

    // The entries are not checked at this stage; plain numbers pass through, and a bad entry shows
    // up when it is read as an item.
    EXPECT_EQ(ownList(json(R"({"items": [1, 2]})")).size(), 2);
    // Null or missing items mean an empty history, but items of another type are an error, so a
    // malformed answer does not pass for an empty list.
    EXPECT_TRUE(ownList(json(R"({"items": null})")).isEmpty());
    EXPECT_TRUE(ownList(json(R"({})")).isEmpty());
    EXPECT_THROW((void)ownList(json(R"({"items": "x"})")), ImportError);
    EXPECT_THROW((void)ownList(std::nullopt), ImportError);

    EXPECT_EQ(polygonList(json(R"({"result": [1]})")).size(), 1);
    // More lenient than ownList: a result that is text, null or missing gives an empty list. A
    // caller cannot tell a rate-limit message from an empty history by the list alone; an absent
    // answer still throws.
    for (const char *notList : {R"({"result": "Max rate limit reached"})", R"({"result": null})", R"({})"})
        EXPECT_TRUE(polygonList(json(notList)).isEmpty()) << notList;
    EXPECT_THROW((void)polygonList(std::nullopt), ImportError);
}

// refusal() returns an empty text for an item that may be stored and some text otherwise. The
// cases check whether it refuses, not the wording.
TEST(HistoryItems, RefusesItemsThatCannotBeMatchedOrListed)
{
    // A readable hash here is 0x with 64 hex digits, and an address is 0x with 40.
    const QString hash = QStringLiteral("0x") + QString(64, QLatin1Char('a'));
    const QString a = QStringLiteral("0x1111111111111111111111111111111111111111");
    const struct
    {
        const char *name;
        QString hash, from, to;
        bool stored;
    } cases[] = {
        {"a readable item", hash, a, a, true},
        {"a contract creation without recipient", hash, a, "", true},
        {"a hash that is no transaction hash", "null", a, a, false},
        {"a hash with a path in it", "0x12/../../x", a, a, false},
        {"a sender that is no address", hash, "null", a, false},
        {"a recipient that is no address", hash, a, "0x11", false},
    };
    for (const auto &c : cases) {
        // A fresh item for each case; fields other than these three keep their defaults, so the
        // cases differ in hash, sender and recipient alone.
        Item item;
        item.hash = c.hash;
        item.from = c.from;
        item.to = c.to;
        EXPECT_EQ(refusal(item).isEmpty(), c.stored) << c.name;
    }
}

// What the bridge tab works out without widgets: the configuration's checks
// and name rule, the history rows and the amount field's pattern.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "app/modules/convert/bridge/BridgeConfig.h"
#include "app/modules/convert/bridge/BridgeRows.h"
#include "app/modules/convert/bridge/BridgeView.h"
#include "support/QStringPrinting.h"

namespace {

const QString kAddress = QStringLiteral("0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed");
// 62 zeros and "01" make 64 hex digits, the 32 bytes of a resource id.
const QString kResource = QStringLiteral("0x") + QString(62, u'0') + QStringLiteral("01");
// A transaction hash has 64 hex digits after 0x, and this has the same shape.
const QString kHash = QStringLiteral("0x") + QString(64, u'a');

// An entry that passes every check, so a test can spoil one field and know what the refusal is due
// to. The id is a JSON value so that wrong types can be passed too.
QJsonObject entry(const QString &name, const QJsonValue &id)
{
    return QJsonObject{
        {"name", name},        {"id", id},
        {"bridge", kAddress},  {"erc20Handler", kAddress},
        {"relay", kAddress},   {"endpoint", "http://127.0.0.1:8545"},
        {"gasNeed", "100000"}, {"tokens", QJsonArray{QJsonObject{{"symbol", "BRVN"}, {"resourceId", kResource}}}}};
}

// Sets only what the name rule and the history rows look at; the other members keep their
// defaults.
Chain chain(qint64 id, const QString &name, const QString &icon, const QString &explorer)
{
    Chain c;
    c.id = id;
    c.chainName = name;
    c.chainIcon = icon;
    c.blockExplorerUrl = explorer;
    return c;
}

} // namespace

TEST(BridgeConfigRules, EachEntryIsCheckedAndBadOnesAreSkipped)
{
    struct Case
    {
        const char *what;
        // A null key leaves the entry as it is, and an undefined value takes the key out, which is
        // how the "missing" cases are made.
        const char *key;
        QJsonValue value;
        bool kept;
    };
    // The pairs mark the limits: id 255 stays and 256 goes, a name of 64 stays and one of 65 goes.
    // Numbers may come as text. 2^63 is one more than a signed 64-bit integer holds, and 7.5 would
    // become 7 if simply cast, so both must be refused before conversion. Only the gas need may be
    // missing.
    const QList<Case> cases = {
        {"as served", nullptr, {}, true},
        {"id as text", "id", "7", true},
        {"id 255", "id", 255, true},
        {"id 256", "id", 256, false},
        {"negative id", "id", -1, false},
        {"id not a number", "id", "one", false},
        {"bridge not an address", "bridge", "0x1234", false},
        {"handler missing", "erc20Handler", QJsonValue::Undefined, false},
        {"relay not an address", "relay", "relay", false},
        {"endpoint file", "endpoint", "file:///etc/passwd", false},
        {"endpoint https", "endpoint", "https://rpc.example", true},
        {"gas need a number", "gasNeed", 21000, true},
        {"gas need missing", "gasNeed", QJsonValue::Undefined, true},
        {"gas need a fraction", "gasNeed", "1.5", false},
        {"no name", "name", "", false},
        {"name of 64", "name", QString(64, 'n'), true},
        {"name of 65", "name", QString(65, 'n'), false},
        {"id 1e308", "id", 1e308, false},
        {"id 2^63", "id", 9223372036854775808.0, false},
        {"id 7.5", "id", 7.5, false},
        {"gas need 1e300", "gasNeed", 1e300, false},
        {"address of 10,000 characters", "bridge", QString(10000, 'a'), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so one case's change does not reach the next.
        QJsonObject e = entry("Brevane", 1);
        if (c.key) {
            if (c.value.isUndefined())
                e.remove(QLatin1String(c.key));
            else
                e.insert(QLatin1String(c.key), c.value);
        }
        const auto parsed = bridge_config::parse(QJsonArray{e});
        // A refused entry does not make the configuration invalid: the result is then an empty
        // list, not an empty optional.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->size(), c.kept ? 1 : 0);
    }
    const auto kept = bridge_config::parse(QJsonArray{entry("Brevane", 1)});
    EXPECT_EQ(kept->first().gasNeed, BigInt(100000));
    QJsonObject noGas = entry("Polygon", 2);
    noGas.remove("gasNeed");
    // A missing gas need counts as zero, whereas an unreadable one such as "1.5" costs the whole
    // entry.
    EXPECT_EQ(bridge_config::parse(QJsonArray{noGas})->first().gasNeed, BigInt(0));
    // A bad token goes, the entry stays; an object is not a configuration.
    QJsonObject badToken = entry("Brevane", 1);
    // "0x01" is too short for a resource id, so of these two tokens only BRVN is left.
    badToken.insert("tokens", QJsonArray{QJsonObject{{"symbol", "X"}, {"resourceId", "0x01"}},
                                         QJsonObject{{"symbol", "BRVN"}, {"resourceId", kResource}}});
    EXPECT_EQ(bridge_config::parse(QJsonArray{badToken})->first().tokens.size(), 1);
    EXPECT_FALSE(bridge_config::parse(QJsonObject{{"Brevane", 1}}).has_value());

    // Only the first 256 entries (every domain id once) and 256 tokens of each are read.
    QJsonArray many;
    QJsonArray tokens;
    // 300 is 44 above either cap. The ids start again at 0 after 255, so the last entry has 299 %
    // 256 = 43 and each one is valid by itself; only the caps can shorten the lists.
    for (int i = 0; i < 300; ++i) {
        many.append(entry(QStringLiteral("Net %1").arg(i), i % 256));
        tokens.append(QJsonObject{{"symbol", QStringLiteral("T%1").arg(i)}, {"resourceId", kResource}});
    }
    // Reading from a QJsonArray gives a copy, so the entry with its tokens has to be put back with
    // replace().
    QJsonObject full = many.at(0).toObject();
    full.insert("tokens", tokens);
    many.replace(0, full);
    const auto bounded = bridge_config::parse(many);
    EXPECT_EQ(bounded->size(), bridge_config::kMaxEntries);
    EXPECT_EQ(bounded->first().tokens.size(), bridge_config::kMaxTokens);
}

TEST(BridgeConfigRules, TheMainNetworkGoesByBrevane)
{
    // Polygon has chain id 3 here but entry id 2 in the configuration below. The two numberings
    // are independent, and the name is what joins them.
    const QList<Chain> chains = {chain(1, "Mainnet", "m.png", "http://m"), chain(3, "Polygon", "p.png", "http://p")};
    EXPECT_EQ(bridge_config::chainName(chains.at(0)), "Brevane");
    EXPECT_EQ(bridge_config::chainName(chains.at(1)), "Polygon");
    EXPECT_EQ(bridge_config::chainNamed(chains, "Brevane")->id, 1);
    EXPECT_EQ(bridge_config::chainNamed(chains, "Polygon")->id, 3);
    // The rule holds in both directions: once the main network goes by "Brevane", its own chain
    // name no longer finds it.
    EXPECT_FALSE(bridge_config::chainNamed(chains, "Mainnet").has_value());
    const auto config = bridge_config::parse(QJsonArray{entry("Brevane", 1), entry("Polygon", 2)});
    EXPECT_EQ(bridge_config::entryNamed(*config, "Brevane")->id, 1);
    // The id is passed as text, the form in which the history entries below carry their chains.
    EXPECT_EQ(bridge_config::entryWithId(*config, "2")->name, "Polygon");
}

TEST(BridgeHistoryRows, TheStatusTable)
{
    using bridge_rows::StatusColour;
    // Codes are accepted as number or as text, and 0 and 1 share one status. A code outside the
    // table, such as 9, and a null both fall back to "Hash Pending", the same result as 5.
    const QList<std::tuple<QJsonValue, QString, StatusColour>> cases = {
        {0, "Active", StatusColour::Primary},      {"1", "Active", StatusColour::Primary},
        {2, "Passed", StatusColour::Green},        {"3", "Executed", StatusColour::Green},
        {4, "Cancelled", StatusColour::Error},     {5, "Hash Pending", StatusColour::Gold},
        {"9", "Hash Pending", StatusColour::Gold}, {QJsonValue::Null, "Hash Pending", StatusColour::Gold},
    };
    for (const auto &[value, text, colour] : cases) {
        // Two steps: the JSON value is first brought to one text form, then looked up, so 3 and
        // "3" cannot end differently.
        const bridge_rows::Status s = bridge_rows::statusOf(bridge_rows::statusTextOf(value));
        EXPECT_EQ(s.text, text);
        EXPECT_EQ(s.colour, colour);
    }
}

TEST(BridgeHistoryRows, NamesIconsAndLinksOnlyForTransactionHashes)
{
    bridge_rows::Lookup lookup;
    lookup.config = *bridge_config::parse(QJsonArray{entry("Brevane", 1), entry("Polygon", 2)});
    lookup.chains = {chain(1, "Mainnet", "m.png", "http://m"), chain(3, "Polygon", "p.png", "http://p")};
    lookup.fallbackExplorer = "http://fallback";
    QJsonObject e{{"transactionDepositTimestamp", "1765000000000"},
                  {"transactionStatus", 3},
                  {"transactionDepositSourceChain", "1"},
                  {"transactionDepositDestinationChain", "2"},
                  {"transactionDepositResourceID", kResource.toUpper().replace("0X", "0x")},
                  {"transactionDepositAmount", "2.5"},
                  {"transactionDepositHash", kHash},
                  {"transactionDestinationHash", "null"}};
    bridge_rows::HistoryRow row = bridge_rows::rowOf(e, lookup);
    EXPECT_EQ(row.depositTimeMs, 1765000000000);
    EXPECT_EQ(row.sourceName, "Brevane");
    EXPECT_EQ(row.destinationName, "Polygon");
    EXPECT_EQ(row.sourceIcon, "m.png");
    // Each side looks for the resource id in its own network's entry. Both entries list the same
    // id, so both sides show BRVN.
    EXPECT_EQ(row.sourceToken, "BRVN");
    EXPECT_EQ(row.destinationToken, "BRVN");
    EXPECT_EQ(row.sourceLink, "http://m/tx/" + kHash);
    // The text "null" means that there is no destination transaction yet, so there is nothing to
    // link to.
    EXPECT_EQ(row.destinationLink, "");

    // Unknown ids: no names, the fallback explorer; a value that is no hash gets no link.
    e.insert("transactionDepositSourceChain", "7");
    e.insert("transactionDestinationHash", "javascript:alert(1)");
    e.insert("transactionDepositTimestamp", "soon");
    row = bridge_rows::rowOf(e, lookup);
    EXPECT_EQ(row.sourceName, "");
    EXPECT_EQ(row.sourceToken, "");
    // The deposit hash is still a proper one, so the link stays and only its explorer changes.
    EXPECT_EQ(row.sourceLink, "http://fallback/tx/" + kHash);
    EXPECT_EQ(row.destinationLink, "");
    // A time that cannot be read becomes 0 and the row is kept.
    EXPECT_EQ(row.depositTimeMs, 0);
    for (const char *text : {"", "null", "NULL", "0x1234", "javascript:x"})
        EXPECT_FALSE(bridge_rows::canOpenLink(QString::fromLatin1(text))) << text;
    EXPECT_TRUE(bridge_rows::canOpenLink(kHash));
}

TEST(BridgeHistoryRows, ANewListIsComparedByKeyWithTheShownOne)
{
    // Rows differ only in key and status, so an outcome below can depend on nothing else.
    const auto row = [](const char *key, const char *status = "Active") {
        bridge_rows::HistoryRow r;
        r.key = QString::fromLatin1(key);
        r.status.text = QString::fromLatin1(status);
        return r;
    };
    using Kind = bridge_rows::HistoryChange::Kind;
    struct Case
    {
        const char *what;
        QList<bridge_rows::HistoryRow> shown, next;
        Kind kind;
        // These counts and the changed positions have a meaning only for Follows; the other kinds
        // leave them unchecked.
        qsizetype above, below;
        QList<qsizetype> changed;
    };
    // Follows needs the shown keys as one unbroken run in the same order, with new ones only
    // before or after it. From a, b to n, a, b adds one above. Changed positions count in the new
    // list: a moved from 0 to 1, so its new status is reported as 1. A lost, moved or repeated key
    // gives Reset, as rows can then no longer be matched one to one.
    const QList<Case> cases = {
        {"the same", {row("a"), row("b")}, {row("a"), row("b")}, Kind::Same, 0, 0, {}},
        {"a new one on top", {row("a"), row("b")}, {row("n"), row("a"), row("b")}, Kind::Follows, 1, 0, {}},
        {"new ones at the end", {row("a")}, {row("a"), row("y"), row("z")}, Kind::Follows, 0, 2, {}},
        {"a status moved on", {row("a"), row("b")}, {row("n"), row("a", "Executed"), row("b")}, Kind::Follows, 1, 0, {1}},
        {"one gone", {row("a"), row("b")}, {row("b")}, Kind::Reset, 0, 0, {}},
        {"another order", {row("a"), row("b")}, {row("b"), row("a")}, Kind::Reset, 0, 0, {}},
        {"nothing shown yet", {}, {row("a")}, Kind::Reset, 0, 0, {}},
        {"another wallet's", {row("a")}, {row("x"), row("y")}, Kind::Reset, 0, 0, {}},
        {"a key twice, one row changed", {row("a"), row("a")}, {row("a"), row("a", "Executed")}, Kind::Reset, 0, 0, {}},
        {"a new row of a shown key", {row("a"), row("b")}, {row("b"), row("a"), row("b")}, Kind::Reset, 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const bridge_rows::HistoryChange change = bridge_rows::changeFrom(c.shown, c.next);
        EXPECT_EQ(change.kind, c.kind);
        if (c.kind == Kind::Follows) {
            EXPECT_EQ(change.addedAbove, c.above);
            EXPECT_EQ(change.addedBelow, c.below);
            EXPECT_EQ(change.changed, c.changed);
        }
    }

    // An entry's key stays while its transfer goes on; every text is bounded.
    bridge_rows::Lookup lookup;
    QJsonObject e{{"transactionDepositTimestamp", qint64(1765000000000)},
                  {"transactionStatus", 1},
                  {"transactionDepositSourceChain", "1"},
                  {"transactionDepositDestinationChain", "2"},
                  {"transactionDepositResourceID", kResource},
                  {"transactionDepositAmount", "2.5"},
                  {"transactionDepositHash", kHash},
                  {"transactionDestinationHash", "null"}};
    // Taken while the transfer is active and has no destination hash. Both change in the next
    // lines, so the key must not be built from either.
    const QString key = bridge_rows::rowOf(e, lookup).key;
    e.insert("transactionStatus", 3);
    e.insert("transactionDestinationHash", kHash);
    EXPECT_EQ(bridge_rows::rowOf(e, lookup).key, key);
    // A million digits from the server must not reach the screen: the amount is cut when the row
    // is made.
    e.insert("transactionDepositAmount", QString(1000000, '9'));
    EXPECT_LT(bridge_rows::rowOf(e, lookup).amount.size(), 200);
    // Equal entries are not merged, so a list can hold a key twice; changeFrom() answers such a
    // list with Reset.
    EXPECT_EQ(bridge_rows::rowsOf(QJsonArray{e, e}, lookup).size(), 2);
}

TEST(BridgeAmountField, KeepsDigitsAPointAndEighteenDecimals)
{
    // The longest acceptable beginning is kept and the rest dropped. "1.2.3" ends before its
    // second point and 19 decimals are cut to 18, while ".5" keeps nothing because a digit must
    // come first. "7." stays, so that the decimals can still be typed.
    const QList<QPair<QString, QString>> cases = {
        {"12.345", "12.345"}, {".5", ""},   {"abc", ""},
        {"1.2.3", "1.2"},     {"7.", "7."}, {"1." + QString(19, '1'), "1." + QString(18, '1')},
        {"12a", "12"},
    };
    for (const auto &[typed, kept] : cases)
        EXPECT_EQ(BridgeView::amountPrefix(typed), kept) << typed.toStdString();
}

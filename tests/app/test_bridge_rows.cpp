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
const QString kResource = QStringLiteral("0x") + QString(62, u'0') + QStringLiteral("01");
const QString kHash = QStringLiteral("0x") + QString(64, u'a');

QJsonObject entry(const QString &name, const QJsonValue &id)
{
    return QJsonObject{
        {"name", name},        {"id", id},
        {"bridge", kAddress},  {"erc20Handler", kAddress},
        {"relay", kAddress},   {"endpoint", "http://127.0.0.1:8545"},
        {"gasNeed", "100000"}, {"tokens", QJsonArray{QJsonObject{{"symbol", "BRVN"}, {"resourceId", kResource}}}}};
}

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
        const char *key;
        QJsonValue value;
        bool kept;
    };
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
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject e = entry("Brevane", 1);
        if (c.key) {
            if (c.value.isUndefined())
                e.remove(QLatin1String(c.key));
            else
                e.insert(QLatin1String(c.key), c.value);
        }
        const auto parsed = bridge_config::parse(QJsonArray{e});
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->size(), c.kept ? 1 : 0);
    }
    const auto kept = bridge_config::parse(QJsonArray{entry("Brevane", 1)});
    EXPECT_EQ(kept->first().gasNeed, BigInt(100000));
    QJsonObject noGas = entry("Polygon", 2);
    noGas.remove("gasNeed");
    EXPECT_EQ(bridge_config::parse(QJsonArray{noGas})->first().gasNeed, BigInt(0));
    // A bad token goes, the entry stays; an object is not a configuration.
    QJsonObject badToken = entry("Brevane", 1);
    badToken.insert("tokens", QJsonArray{QJsonObject{{"symbol", "X"}, {"resourceId", "0x01"}},
                                         QJsonObject{{"symbol", "BRVN"}, {"resourceId", kResource}}});
    EXPECT_EQ(bridge_config::parse(QJsonArray{badToken})->first().tokens.size(), 1);
    EXPECT_FALSE(bridge_config::parse(QJsonObject{{"Brevane", 1}}).has_value());
}

TEST(BridgeConfigRules, TheMainNetworkGoesByBrevane)
{
    const QList<Chain> chains = {chain(1, "Mainnet", "m.png", "http://m"), chain(3, "Polygon", "p.png", "http://p")};
    EXPECT_EQ(bridge_config::chainName(chains.at(0)), "Brevane");
    EXPECT_EQ(bridge_config::chainName(chains.at(1)), "Polygon");
    EXPECT_EQ(bridge_config::chainNamed(chains, "Brevane")->id, 1);
    EXPECT_EQ(bridge_config::chainNamed(chains, "Polygon")->id, 3);
    EXPECT_FALSE(bridge_config::chainNamed(chains, "Mainnet").has_value());
    const auto config = bridge_config::parse(QJsonArray{entry("Brevane", 1), entry("Polygon", 2)});
    EXPECT_EQ(bridge_config::entryNamed(*config, "Brevane")->id, 1);
    EXPECT_EQ(bridge_config::entryWithId(*config, "2")->name, "Polygon");
}

TEST(BridgeHistoryRows, TheStatusTable)
{
    using bridge_rows::StatusColour;
    const QList<std::tuple<QJsonValue, QString, StatusColour>> cases = {
        {0, "Active", StatusColour::Primary},      {"1", "Active", StatusColour::Primary},
        {2, "Passed", StatusColour::Green},        {"3", "Executed", StatusColour::Green},
        {4, "Cancelled", StatusColour::Error},     {5, "Hash Pending", StatusColour::Gold},
        {"9", "Hash Pending", StatusColour::Gold}, {QJsonValue::Null, "Hash Pending", StatusColour::Gold},
    };
    for (const auto &[value, text, colour] : cases) {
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
    EXPECT_EQ(row.sourceToken, "BRVN");
    EXPECT_EQ(row.destinationToken, "BRVN");
    EXPECT_EQ(row.sourceLink, "http://m/tx/" + kHash);
    EXPECT_EQ(row.destinationLink, "");

    // Unknown ids: no names, the fallback explorer; a value that is no hash gets no link.
    e.insert("transactionDepositSourceChain", "7");
    e.insert("transactionDestinationHash", "javascript:alert(1)");
    e.insert("transactionDepositTimestamp", "soon");
    row = bridge_rows::rowOf(e, lookup);
    EXPECT_EQ(row.sourceName, "");
    EXPECT_EQ(row.sourceToken, "");
    EXPECT_EQ(row.sourceLink, "http://fallback/tx/" + kHash);
    EXPECT_EQ(row.destinationLink, "");
    EXPECT_EQ(row.depositTimeMs, 0);
    for (const char *text : {"", "null", "NULL", "0x1234", "javascript:x"})
        EXPECT_FALSE(bridge_rows::canOpenLink(QString::fromLatin1(text))) << text;
    EXPECT_TRUE(bridge_rows::canOpenLink(kHash));
}

TEST(BridgeAmountField, KeepsDigitsAPointAndEighteenDecimals)
{
    const QList<QPair<QString, QString>> cases = {
        {"12.345", "12.345"}, {".5", ""},   {"abc", ""},
        {"1.2.3", "1.2"},     {"7.", "7."}, {"1." + QString(19, '1'), "1." + QString(18, '1')},
        {"12a", "12"},
    };
    for (const auto &[typed, kept] : cases)
        EXPECT_EQ(BridgeView::amountPrefix(typed), kept) << typed.toStdString();
}

// Every reader of the numbers the node service and the bridge history send
// reads a text far past the bounds (100,000 digits, an exponent of a million)
// as no number, and at once: before, such a text held the window for most of
// a second, and a larger one for minutes or all the memory.
#include <gtest/gtest.h>

#include <QJsonObject>

#include <functional>

#include "app/modules/convert/bridge/BridgeRows.h"
#include "app/modules/node/info/NodeInfoRows.h"
#include "app/modules/node/keys/KeyRules.h"
#include "app/modules/node/rewards/RewardRules.h"
#include "app/modules/node/wallets/NodeWalletRows.h"
#include "app/modules/node/wallets/NodeWalletRules.h"
#include "core/utils/Web3Utils.h"
#include "support/QStringPrinting.h"

namespace test_outside_readers {

using web3_wallet_backend::Utils;
namespace nw = node_wallets;

const QString kDigits = QString(100000, u'7');
const QString kExponent = QStringLiteral("1e1000000");

// A time of 0 seconds, written as a reader writes it.
QString epochText(const char *pattern)
{
    return Utils::parseTimestamp(Utils::timestampToDateTime(0), QString::fromLatin1(pattern));
}

TEST(OutsideReaders, TextsPastTheBoundsReadAsNoNumber)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000);
    const struct
    {
        const char *reader;
        QString text;
        std::function<QString(const QString &)> read;
        QString shown;
    } cases[] = {
        {"node information, expiry", kDigits,
         [](const QString &t) {
             return node_info::infoRows(QJsonObject{{"nodeExpiryData", t}}).expiry;
         },
         epochText("dd/MM/yyyy hh:mm a")},
        {"refer report, buy date", kDigits,
         [now](const QString &t) {
             return node_rewards::referRow({{"nodeBuyTime", t}}, 0, now).date;
         },
         epochText("dd MMM yyyy")},
        {"node list, unclaimed reward", kDigits,
         [](const QString &t) {
             return node_rows::listRow({{nw::kWalletId, "1"}, {nw::kBalance, t}}, 0).reward.value_or("none");
         },
         "0.0000 BRVN"},
        {"bridge history, deposit time", kDigits,
         [](const QString &t) {
             return QString::number(bridge_rows::rowOf(QJsonObject{{"transactionDepositTimestamp", t}}, {}).depositTimeMs);
         },
         "0"},
        {"plan price, digits", kDigits, [](const QString &t) { return node_keys::fixed4(t); }, "0"},
        {"plan price, exponent", kExponent, [](const QString &t) { return node_keys::fixed4(t); }, "0"},
        {"plan price in units", kExponent,
         [](const QString &t) { return node_keys::unitsOf(t) ? QStringLiteral("read") : QStringLiteral("none"); }, "none"},
        {"node wallet balance", kExponent,
         [](const QString &t) {
             return nw::heldText({{nw::kBalBrv, t}}, nw::kBalBrv);
         },
         "0.0000"},
        {"node wallet, claim offered", kExponent,
         [](const QString &t) {
             return nw::canClaim({{nw::kBalance, t}}) ? QStringLiteral("yes") : QStringLiteral("no");
         },
         "no"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reader);
        EXPECT_EQ(c.read(c.text), c.shown);
    }
    // The refer list sorts a buy time it cannot read as 0.
    QList<QVariantMap> nodes{{{"nodeID", "late"}, {"nodeBuyTime", "5"}}, {{"nodeID", "huge"}, {"nodeBuyTime", kDigits}}};
    node_rewards::sortReferNodes(nodes);
    EXPECT_EQ(nodes.first().value("nodeID").toString(), "huge");
    // Texts within the bounds still read.
    EXPECT_EQ(node_keys::fixed4(QStringLiteral("1.5e2")), "150.0000");
    EXPECT_EQ(nw::heldText({{nw::kBalBrv, "12.345678"}}, nw::kBalBrv), "12.3456");
}

} // namespace test_outside_readers

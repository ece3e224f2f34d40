// Each stand-in answers in the shape the wallet reads: the wallet's own
// parsers take the answers, and what they read is what the chain holds.
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "NetworkTest.h"
#include "app/update/AppCast.h"
#include "core/decimal/Big.h"
#include "core/decimal/NumberText.h"
#include "core/eth/Hex.h"
#include "core/eth/Units.h"
#include "core/settings/InstallSettings.h"
#include "store/api/AppConst.h"
#include "store/sync/HistoryItems.h"
#include "store/sync/TokenListItem.h"
#include "support/ChainIndex.h"
#include "support/Deploy.h"
#include "support/LocalServices.h"
#include "ui/widgets/ImageLoader.h"

using localnet_test::units;
using testing_support::Ganache;
using testing_support::LocalNetwork;

namespace {

// What the chain itself says of a mined transaction.
struct Mined
{
    // Kept in lower case, so the items compared with it must carry lower-case hashes too.
    QString hash;
    QString nonce;
    // The limit the transaction was sent with, not what it used; the two explorers' fees differ in
    // which of them they multiply.
    BigInt gasLimit;
    BigInt gasUsed;
    // Taken from the receipt's effective price, the one actually paid, rather than from the
    // transaction's own fields.
    BigInt gasPrice;
    QString createdAT; // the block's time in milliseconds
    bool ok = false;
};

// Joins three answers of the node: the transaction (nonce, gas limit), its receipt (gas used,
// price, status) and the block the receipt names (time). The transaction must already be mined,
// since the block is found through the receipt.
Mined mined(const Ganache &chain, const QString &hash)
{
    const QJsonObject tx = chain.transaction(hash);
    const QJsonObject receipt = chain.receipt(hash);
    const QJsonObject block =
        chain.rpc(QStringLiteral("eth_getBlockByHash"), {receipt.value(QLatin1String("blockHash")), false}).toObject();
    // Node quantities are hex text, so "0x5208" is read as 21000.
    const auto quantity = [](const QJsonObject &o, const char *key) {
        return eth::fromQuantity(o.value(QLatin1String(key)).toString());
    };
    // Filled by position, so the order must stay that of the fields in Mined. A block timestamp of
    // 1700000000 seconds becomes "1700000000000".
    return {hash.toLower(),
            QString::fromStdString(quantity(tx, "nonce").str()),
            quantity(tx, "gas"),
            quantity(receipt, "gasUsed"),
            quantity(receipt, "effectiveGasPrice"),
            QString::fromStdString((quantity(block, "timestamp") * 1000).str()),
            receipt.value(QLatin1String("status")).toString() == QLatin1String("0x1")};
}

// Uses the wallet's own conversion, so expected amounts have the same text form as the parsed
// ones.
QString coins(const BigInt &wei)
{
    return history::coinsFromWei(QString::fromStdString(wei.str()));
}

// Builds the item the wallet should read. The fee is passed in because each list reckons it
// differently; hash, nonce, status and time come from the chain.
history::Item item(const Mined &m, const QString &from, const QString &to, const BigInt &value, const QString &fee)
{
    return {{m.hash, from, to, coins(value), fee, m.nonce}, m.ok ? Status::Confirm : Status::Failed, m.createdAT};
}

// Runs one of the wallet's item readers over a list and expects history::refusal to have no
// objection to each item. A refused item is reported but stays in the result, so the comparison
// that follows still shows it.
template <typename Read>
QList<history::Item> read(const QJsonArray &list, Read readItem)
{
    QList<history::Item> out;
    for (const QJsonValue &element : list) {
        out.append(readItem(element));
        EXPECT_EQ(history::refusal(out.last()), QString());
    }
    return out;
}

class StandInTest : public localnet_test::NetworkTest
{
protected:
    // Loads a picture and waits for it, so a test can check the result in one expression. The
    // cache folder lies under the test's own root, which keeps pictures cached elsewhere from
    // answering for the server.
    QImage picture(const QString &url)
    {
        ui::ImageLoader::setCacheFolderForTests(root.path() + QStringLiteral("/pictures"));
        QObject receiver;
        QImage image;
        bool done = false;
        // The callback writes to locals by reference; that holds because the function does not
        // return before done is set.
        ui::ImageLoader::instance().load(url, QSize(4096, 4096), &receiver, [&](const QImage &loaded, const QString &) {
            image = loaded;
            done = true;
        });
        testing_support::spinUntil(done);
        ui::ImageLoader::setCacheFolderForTests(QString());
        return image;
    }
};

} // namespace

TEST_F(StandInTest, ExplorerHistoriesReadByTheWalletMatchTheChain)
{
    struct Case
    {
        int chainId;
        const char *token;
    };
    // Each chain has its own explorer format, so the same transfers are made on both and read back
    // through that chain's parsers.
    for (const Case c : {Case{9898, "BRVN"}, Case{137, "WMATIC"}}) {
        SCOPED_TRACE(c.chainId);
        const bool own = c.chainId == 9898;
        const Ganache &chain = net.chain(c.chainId);
        const QString sender = net.address(3);
        // The recipient is new on each round, so its history can be compared as a whole: exactly
        // one coin item and one token item.
        const QString recipient = localnet_test::freshAddress();
        const QString contract = net.token(QString::fromLatin1(c.token)).address;

        // Account 3 sends the coin payment, the contract creation and the failed payment, in that
        // order, while the token comes from the funded account. The sender's newest-first list
        // therefore begins with the failed payment and then the creation.
        const Mined coin = mined(chain, net.transferCoin(c.chainId, recipient, units("1.5"), 3));
        const Mined token = mined(chain, net.transferToken(QString::fromLatin1(c.token), recipient, units("7.25")));
        // A contract made by the sender, then a payment it refuses (mined, failed).
        const QString reverter = testing_support::deployTestContract(chain, QStringLiteral("Reverter"), {}, 3);
        const Mined failed = mined(chain, chain.sendTransaction(3, reverter, units("0.5"), {}, 100000));
        ASSERT_FALSE(failed.ok);

        if (own) {
            // Own explorer: fee as gas used times price.
            EXPECT_EQ(
                read(history::ownList(get(AppConst::getCoinTransaction(recipient))), history::ownCoinItem),
                QList<history::Item>{item(coin, sender, recipient, units("1.5"), coins(coin.gasUsed * coin.gasPrice))});
            // The sender's account belongs to the shared network and may hold older transactions,
            // so only a minimum size and the two newest entries are checked.
            const QList<history::Item> sent = read(history::ownList(get(AppConst::getCoinTransaction(sender))),
                                                   history::ownCoinItem);
            ASSERT_GE(sent.size(), 3);
            EXPECT_EQ(sent[0], item(failed, sender, reverter, units("0.5"), coins(failed.gasUsed * failed.gasPrice)));
            EXPECT_EQ(sent[1].to, reverter) << "a contract creation is listed under the contract";

            const QJsonArray transfers = history::ownList(get(AppConst::getTokenTransaction(recipient, contract)));
            ASSERT_EQ(transfers.size(), 1);
            // The own explorer's token entry is read together with the transaction's detail, which
            // supplies the fee and the nonce.
            const history::TrxDetail detail = history::trxDetail(get(AppConst::getTrxDetail(token.hash)));
            // The detail's fee is the text of a double, not the output of coins(), so the expected
            // fee is made the same way.
            const QString fee = doubleText(eth::unitsToWholeCoinsDouble(token.gasUsed * token.gasPrice));
            EXPECT_EQ(detail, (history::TrxDetail{fee, token.nonce}));
            EXPECT_EQ(history::ownTokenItem(transfers[0], detail),
                      item(token, net.fundedAddress(), recipient, units("7.25"), fee));
        } else {
            // Polygon explorer: the coin list's fee is the gas limit times
            // the price, the token list's the gas used.
            EXPECT_EQ(
                read(history::polygonList(get(AppConst::getMATICTrx(recipient))), history::polygonCoinItem),
                QList<history::Item>{item(coin, sender, recipient, units("1.5"), coins(coin.gasLimit * coin.gasPrice))});
            const QList<history::Item> sent = read(history::polygonList(get(AppConst::getMATICTrx(sender))),
                                                   history::polygonCoinItem);
            ASSERT_GE(sent.size(), 3);
            EXPECT_EQ(sent[0], item(failed, sender, reverter, units("0.5"), coins(failed.gasLimit * failed.gasPrice)));
            EXPECT_EQ(sent[1].to, QString()) << "a contract creation has no recipient";
            EXPECT_EQ(
                read(history::polygonList(get(AppConst::getMATICTokenTrx(recipient, contract))), history::polygonTokenItem),
                QList<history::Item>{
                    item(token, net.fundedAddress(), recipient, units("7.25"), coins(token.gasUsed * token.gasPrice))});
        }
    }

    // A transaction the chain does not know; a Polygon request with a wrong key.
    EXPECT_EQ(get(AppConst::getTrxDetail(QStringLiteral("0x") + QString(64, QLatin1Char('7')))), std::nullopt);
    // This changes the shared settings instance, so it comes after the requests that need the
    // right key.
    InstallSettings::instance().setValue(QStringLiteral("polygonExplorerApiKey"), QStringLiteral("WRONGKEY"));
    const auto refused = get(AppConst::getMATICTrx(net.fundedAddress()));
    // The refusal still arrives as a readable body: its result is a text instead of a list, which
    // the parser takes as no entries.
    EXPECT_TRUE(history::polygonList(refused).isEmpty());
    EXPECT_EQ(refused->toObject().value(QLatin1String("result")).toString(), QStringLiteral("Invalid API Key"));
}

TEST_F(StandInTest, TokenListPricesAndServicesReadByTheWallet)
{
    const auto &settings = InstallSettings::instance();

    // The token list, entry by entry, with pictures the wallet can show.
    const auto list = get(settings.tokenServerOrigin() + QString::fromLatin1(testing_support::kTokenListPath));
    ASSERT_TRUE(list && list->isObject());
    const QJsonArray entries = list->toObject().value(QLatin1String("tokens")).toArray();
    // Entries and tokens are paired by index below, so the sizes must agree before the loop
    // starts.
    ASSERT_EQ(entries.size(), net.tokens().size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const LocalNetwork::Token expected = net.tokens().at(i);
        const TokenListItem entry = TokenListItem::read(entries.at(i));
        EXPECT_EQ(std::make_tuple(entry.name, entry.symbol, entry.decimals, entry.chainId),
                  std::make_tuple(expected.name, expected.symbol, expected.decimals, QString::number(expected.chainId)));
        // The list may write an address in mixed case; the profile's own addresses are in lower
        // case.
        EXPECT_EQ(entry.address.toLower(), expected.address);
        ASSERT_TRUE(entry.logoURI);
        EXPECT_FALSE(picture(*entry.logoURI).isNull()) << entry.logoURI->toStdString();
    }
    for (const char *icon : {"mainnetChainIcon", "polygonChainIcon"})
        EXPECT_FALSE(picture(settings.value(QString::fromLatin1(icon))).isNull()) << icon;

    // Prices: BRVN at the pool's rate (v2 formula, 0.3 % fee) times BRV's.
    const BigInt out = units("1") * 997 * units("200") / (units("4000") * 1000 + units("1") * 997);
    // Here the amount stays decimal text with all 18 places, about 0.0498376 BRV, instead of
    // passing through a double. The result is compared as text, so every digit counts.
    const QString brvn = Big(eth::formatUnits(out, 18)).times(Big(LocalNetwork::kBrvUsd)).toStringAsFixed(18);
    EXPECT_EQ(testing_support::runTask(api.getFiatPrice(Coins::BRV)), QStringLiteral("2.500000000000000000"));
    EXPECT_EQ(testing_support::runTask(api.getFiatPrice(Coins::BRVN)), brvn);
    EXPECT_EQ(testing_support::runTask(api.getFiatPrice(Coins::MATIC)), QStringLiteral("0.800000000000000000"));

    // The IP service describes a place.
    const auto place = get(AppConst::ipInfoUrl(QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(place && place->isObject());
    // Only the presence of the texts is checked, not which place they name.
    for (const char *key : {"city", "region", "country"})
        EXPECT_TRUE(place->toObject().value(QLatin1String(key)).isString()) << key;

    // The update feed names this version as the newest.
    const auto feed = get(settings.makerWebHost() + QString::fromLatin1(testing_support::kUpdateFeedPath));
    // The client hands the feed over as one string value, which the update parser then reads.
    ASSERT_TRUE(feed && feed->isString());
    QString error;
    const auto items = appcast::parse(feed->toString().toUtf8(), &error);
    ASSERT_TRUE(items) << error.toStdString();
    QStringList versions;
    for (const AppCastItem &item : *items)
        versions << item.version;
    EXPECT_EQ(versions, QStringList{QStringLiteral(WALLET_VERSION)});
    // An equal version is not newer, so the wallet would find no update to offer.
    EXPECT_FALSE(appcast::newerThan(*items, QStringLiteral(WALLET_VERSION)));
}

// The explorers' index follows a chain that went back (evm_revert, as the
// screen tests do after each test): what the revert took is gone, what came
// before stays, and what is mined at the same height afterwards is read.
TEST_F(StandInTest, TheExplorersIndexFollowsAChainThatWentBack)
{
    const Ganache &chain = net.chain();
    // An index of the test's own, so that it can be refreshed at chosen points around the revert.
    testing_support::ChainIndex index(chain.rpcUrl());
    const QString kept = net.transferCoin(9898, localnet_test::freshAddress(), units("1"), 3);
    testing_support::runTask(index.refresh());
    const QString snapshot = chain.snapshot();
    const QString dropped = net.transferCoin(9898, localnet_test::freshAddress(), units("2"), 3);
    // The index must have read the second payment before the revert; otherwise there would be
    // nothing for it to forget.
    testing_support::runTask(index.refresh());
    ASSERT_TRUE(index.transaction(dropped));
    const qint64 height = index.blockCount();

    // Takes back only what was mined since the snapshot, so the first payment stays on the chain.
    chain.revert(snapshot);
    // The new payment fills the height the dropped one had. If the kept payment is in block 40 and
    // the dropped one in 41, the new one is in 41 again, so the block count alone cannot tell that
    // the chain changed.
    const QString after = net.transferCoin(9898, localnet_test::freshAddress(), units("3"), 3);
    testing_support::runTask(index.refresh());
    EXPECT_TRUE(index.transaction(kept));
    EXPECT_FALSE(index.transaction(dropped));
    ASSERT_TRUE(index.transaction(after));
    EXPECT_EQ(index.blockCount(), height);
    EXPECT_EQ(index.transactions().last().tx.value("hash").toString().toLower(), after.toLower());
}

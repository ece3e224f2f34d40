// What hosts and nodes outside the wallet may send the NFT screen, on the
// local network profile: a history flooded with forged logs among the real
// ones, metadata documents of 30 MiB and with a name of half a million
// characters, and a node that never answers a check. The lists stay right,
// the skipped events are one counted line, a document above the cap is not
// read, the texts shown are cut, and a load still checking is not started
// over. The window's longest stall meanwhile is reported
// (bench/nft_events.cpp measures it), never asserted.
#include <QLabel>

#include "NftTradeFixture.h"
#include "core/common/OutsideText.h"
#include "support/Heartbeat.h"
#include "support/LogCapture.h"
#include "support/RpcFake.h"

namespace test_nft_outside_data {

using app_test::flush;
using app_test::spinUntil;

namespace {

class NftOutsideData : public nft_trade_test::NftTradeTest
{};

} // namespace

TEST_F(NftOutsideData, AFloodOfForgedLogsIsOneCountedLineAndTheListsStayRight)
{
    // In the history before the screen opens: 3,000 logs under the NFT
    // contract's Transfer signature that are no NFT Transfer, and 100 that
    // look like ones to the wallet of ids never minted (their owner reads fail).
    net.nft().forgeTransfers(wallet(), 1000000, 3000, false);
    net.nft().forgeTransfers(wallet(), 2000000, 100, true);
    const testing_support::LogCapture log;
    testing_support::Heartbeat beat;
    beat.start();
    ASSERT_NE(openLoaded(), nullptr) << "the real tokens, as before";
    ASSERT_TRUE(spinUntil([&] { return !nft()->isLoading(NftController::Owned); }));
    ASSERT_TRUE(spinUntil([&] { return log.contains(QStringLiteral("NFT :: Owned Error == ")); }));
    RecordProperty("longest_stall_ms", int(beat.stop()));
    testing_support::spinFor(1500); // a second line would come within this

    const QStringList lines = log.lines().filter(QStringLiteral("NFT :: Owned Error == "));
    ASSERT_EQ(lines.size(), 1) << log.joined().toStdString();
    EXPECT_TRUE(lines.first().contains("3100 events skipped")) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains("3000 logs that are not the list's event"));
    EXPECT_TRUE(lines.first().contains("100 failed reads"));
    EXPECT_TRUE(listsAre({"1", "2", "4", "5", "6", "7"}, {"2"}, {"3"}));
}

TEST_F(NftOutsideData, MetadataAboveTheCapIsNotReadAndLongTextsAreCut)
{
    ASSERT_NE(openLoaded(), nullptr);
    const QString huge = net.webHost().url("/nft/meta/huge.json");
    const QString wordy = net.webHost().url("/nft/meta/wordy.json");
    // Written as bytes: made through QJsonObject, the 30 MiB cost the test
    // most of its time under the sanitizer.
    const auto document = [](const QByteArray &fields) {
        return testing_support::HttpFake::Reply::text("{" + fields + "}", "application/json");
    };
    net.webHost().route("/nft/meta/huge.json", document("\"name\":\"" + QByteArray(30 * 1024 * 1024, 'n') + '"'));
    net.webHost().route("/nft/meta/wordy.json", document("\"name\":\"" + QByteArray(500000, 'w') + "\",\"description\":\""
                                                         + QByteArray(300000, 'd') + '"'));
    const BigInt hugeToken = net.nft().mintTo(wallet(), huge);
    const BigInt wordyToken = net.nft().mintTo(wallet(), wordy);
    const QString hugeId = QString::fromStdString(hugeToken.str());
    const QString wordyId = QString::fromStdString(wordyToken.str());
    ASSERT_TRUE(spinUntil([&] { return nft()->list(NftController::Owned).contains(wordyId); }));

    // 30 MiB: the request stops at the cap, the panel keeps its placeholders.
    const testing_support::LogCapture log;
    testing_support::Heartbeat beat;
    beat.start();
    nft()->selectNft(NftController::Owned, hugeId);
    ASSERT_TRUE(spinUntil([&] { return log.contains(QStringLiteral("\u2B07\uFE0F ") + huge); }));
    flush();
    RecordProperty("longest_stall_ms", int(beat.stop()));
    EXPECT_TRUE(nft()->hasMetadata());
    EXPECT_FALSE(nft()->nftMetadata());

    // Half a million characters of name: what is shown is cut.
    nft()->selectNft(NftController::Owned, wordyId);
    ASSERT_TRUE(spinUntil([&] { return nft()->nftMetadata().has_value(); }));
    flush();
    auto *name = window->findChild<QLabel *>(QStringLiteral("nftInfo_Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->text().startsWith(QString(nft_detail::kMaxName, 'w')));
    EXPECT_LT(name->text().size(), nft_detail::kMaxName + 60) << "cut, saying how long it was";
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    auto *description = window->findChild<QLabel *>(QStringLiteral("nftInfo_Description"));
    ASSERT_NE(description, nullptr);
    EXPECT_LT(description->text().size(), nft_detail::kMaxDescription + 60);
}

TEST_F(NftOutsideData, ALoadWhoseChecksStillRunIsNotStartedOverByTheRefresh)
{
    // A node that answers the history (one token received) but never an
    // owner read: the Owned load never ends its checks.
    testing_support::RpcFake node;
    using Reply = testing_support::RpcFake::Reply;
    const auto word = [](const QString &hex) { return "0x" + hex.rightJustified(64, '0'); };
    const QJsonObject received{{"topics", QJsonArray{"0xddf252ad1be2c89b69c2b068fc378daa952ba7f163c4a11628f55a4df523b3ef",
                                                     word("0"), word(wallet().mid(2)), word("9")}},
                               {"data", "0x"}};
    node.on("eth_chainId", Reply::result("0x26aa"));
    node.on("eth_getLogs", Reply::result(QJsonArray{received}));
    node.on("eth_call", Reply::silent());
    NftController::setDefaultTimings(
        {std::chrono::milliseconds(100), std::chrono::minutes(10), std::chrono::milliseconds(50)});
    Chain chain = ownChain();
    chain.primaryRPCUrl = node.url();
    chain.primaryWSRPCUrl = QString(node.url()).replace(QStringLiteral("http:"), QStringLiteral("ws:")); // no socket there
    openWindow();
    nav().push(QStringLiteral("/nft"), QVariantMap{{QStringLiteral("wallet"), QVariant::fromValue(storeWallet())},
                                                   {QStringLiteral("chain"), QVariant::fromValue(chain)}});
    flush();
    const auto historiesOf = [&node](const QString &address) {
        int n = 0;
        for (const testing_support::RpcFake::Request &r : node.requests())
            n += r.method == QLatin1String("eth_getLogs")
                 && r.params.at(0).toObject().value("address").toString() == address.toLower();
        return n;
    };
    // (A tick before the history's answer loads again: on a loaded machine
    // that answer can take longer than a tick.)
    ASSERT_TRUE(spinUntil([this] { return nft()->isLoading(NftController::Owned); }));
    const int checking = historiesOf(net.nft().nft());
    const int idle = historiesOf(net.nft().market());
    // The idle lists load again at every tick ...
    ASSERT_TRUE(spinUntil([&] { return historiesOf(net.nft().market()) >= idle + 6; }));
    // ... the one still checking its event does not start over.
    EXPECT_EQ(historiesOf(net.nft().nft()), checking);
    EXPECT_TRUE(nft()->isLoading(NftController::Owned));
}

} // namespace test_nft_outside_data

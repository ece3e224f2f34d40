// What hosts and nodes outside the wallet may send the NFT screen, on the
// local network profile: a history flooded with forged logs among the real
// ones, metadata documents of 30 MiB and with a name of half a million
// characters, a node that never answers a check, and a log with an oversized
// data field. The lists stay right, the skipped events are one counted line,
// a document above the cap is not read, the texts shown are cut, a load still
// checking is not started over, and the oversized log is skipped unread. The window's longest stall meanwhile is reported
// (bench/nft_events.cpp measures it), never asserted.
#include <QLabel>

#include "NftTradeFixture.h"
#include "app/modules/nft/NftRows.h"
#include "core/abi/AbiCodec.h"
#include "core/common/OutsideText.h"
#include "core/contracts/NftDao.h"
#include "core/eth/Hex.h"
#include "support/FloodServer.h"
#include "support/Heartbeat.h"
#include "support/LogCapture.h"
#include "support/RpcFake.h"

namespace test_nft_outside_data {

using app_test::flush;
using app_test::spinUntil;

namespace {

class NftOutsideData : public nft_trade_test::NftTradeTest
{
protected:
    // "/nft" on the node `rpc` (no socket there: the live phase fails, logged).
    void openOn(const testing_support::RpcFake &rpc)
    {
        Chain chain = ownChain();
        chain.primaryRPCUrl = rpc.url();
        chain.primaryWSRPCUrl = QString(rpc.url()).replace(QStringLiteral("http:"), QStringLiteral("ws:"));
        openWindow();
        nav().push(QStringLiteral("/nft"), QVariantMap{{QStringLiteral("wallet"), QVariant::fromValue(storeWallet())},
                                                       {QStringLiteral("chain"), QVariant::fromValue(chain)}});
        flush();
    }
};

QString word(const QString &hex)
{
    return "0x" + hex.rightJustified(64, '0');
}

QJsonObject transferLog(const QString &from, const QString &to, int id, const QString &data = "0x")
{
    return QJsonObject{{"topics", QJsonArray{"0xddf252ad1be2c89b69c2b068fc378daa952ba7f163c4a11628f55a4df523b3ef",
                                             word(from.mid(2)), word(to.mid(2)), word(QString::number(id, 16))}},
                       {"data", data}};
}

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
    const QString zero = "0x" + QString(40, '0');
    node.on("eth_chainId", Reply::result("0x26aa"));
    node.on("eth_getLogs", Reply::result(QJsonArray{transferLog(zero, wallet(), 9)}));
    node.on("eth_call", Reply::silent());
    NftController::setDefaultTimings(
        {std::chrono::milliseconds(100), std::chrono::minutes(10), std::chrono::milliseconds(50)});
    openOn(node);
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

// A token's Transfer keeps its inputs in the topics: a log of that shape whose
// data is over the bound is skipped without being read, and counted.
TEST_F(NftOutsideData, AnOversizedLogIsSkippedUnreadAndCounted)
{
    // Were the last log read, #4 would leave the list: it says #4 went away.
    const QString zero = "0x" + QString(40, '0');
    const QString other = "0x" + QString(40, 'b');
    const QJsonArray history{transferLog(zero, wallet(), 4), transferLog(zero, wallet(), 9),
                             transferLog(wallet(), other, 4, "0x" + QString(1024 * 1024, '0'))};
    const QString ownerOf = eth::toHex(NftDao::abi()->function("ownerOf").selector());
    const QString nftAddress = net.nft().nft().toLower();
    const QString owner = word(wallet().mid(2));
    testing_support::RpcFake node;
    using Reply = testing_support::RpcFake::Reply;
    node.on("eth_chainId", Reply::result("0x26aa"));
    node.on("eth_getLogs", [history, nftAddress](const QJsonArray &params) {
        const bool nft = params.at(0)["address"].toString() == nftAddress;
        return Reply::result(nft ? history : QJsonArray());
    });
    node.on("eth_call", [ownerOf, owner](const QJsonArray &params) {
        const QString data = params.at(0)["data"].toString();
        if (data.startsWith(ownerOf))
            return Reply::result(owner);
        const QByteArray uri = ethabi::encode(
            {ethabi::Type::parse("string")},
            {ethabi::Value(QStringLiteral("https://pics.example/%1.png").arg(data.right(2)))});
        return Reply::result(eth::toHex(uri));
    });
    const testing_support::LogCapture log;
    openOn(node);
    ASSERT_TRUE(spinUntil([&] {
        return ids(NftController::Owned) == QStringList{"4", "9"} && !nft()->isLoading(NftController::Owned);
    }));
    ASSERT_TRUE(spinUntil([&] { return log.contains(QStringLiteral("events skipped")); }));
    const QStringList lines = log.lines().filter(QStringLiteral("events skipped"));
    ASSERT_EQ(lines.size(), 1) << log.joined().toStdString();
    EXPECT_TRUE(lines.first().contains("NFT :: Owned Error == 1 events skipped; 1 logs that are not the list's event"))
        << lines.first().toStdString();
    int ownerReads = 0;
    for (const testing_support::RpcFake::Request &r : node.requests())
        ownerReads += r.method == "eth_call" && r.params.at(0)["data"].toString().startsWith(ownerOf);
    EXPECT_EQ(ownerReads, 2) << "#4 and #9, nothing of the third log";
}

// A node socket that sends a gigabyte in one frame: the socket refuses the
// frame at its head and closes, and the lists, whose logs since their
// history are then not known, say their reads failed (tests/eth/
// test_rpc_socket.cpp measures the memory).
TEST_F(NftOutsideData, ASocketFrameOfAGigabyteClosesItAndTheListsSayTheirReadsFailed)
{
    testing_support::FloodServer socket(testing_support::FloodServer::Framing::SocketFrame, qint64(1) << 30);
    Chain chain = ownChain();
    chain.primaryWSRPCUrl = socket.socketUrl();
    openWindow();
    nav().push(QStringLiteral("/nft"), QVariantMap{{QStringLiteral("wallet"), QVariant::fromValue(storeWallet())},
                                                   {QStringLiteral("chain"), QVariant::fromValue(chain)}});
    flush();
    auto *view = qobject_cast<NftView *>(nav().currentPage());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(listsAre({"1", "2", "4", "5", "6", "7"}, {"2"}, {"3"}));
    for (const NftController::Tab tab : {NftController::Owned, NftController::ForSell, NftController::Store})
        EXPECT_TRUE(spinUntil([&] { return nft()->readFailed(tab); })) << "tab " << tab;
    flush();
    auto *unread = view->grid(NftController::Owned)
                       ->findChild<QLabel *>(view->grid(NftController::Owned)->objectName() + QStringLiteral("Unread"));
    ASSERT_NE(unread, nullptr);
    EXPECT_TRUE(unread->isVisible());
    EXPECT_EQ(unread->text(), nft_rows::kSomeUnread);
    app_test::saveRender(*window, QStringLiteral("nft_socket_refused"));
    EXPECT_LT(socket.bytesSent(), qint64(16) * 1024 * 1024) << "the frame was not read";
}

} // namespace test_nft_outside_data

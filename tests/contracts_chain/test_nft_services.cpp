// The NFT and marketplace services on the local chain, over the project's
// own NFT and marketplace contracts: the reads, and the two event streams
// (history from their start block, then live over the node's WebSocket).
#include <gtest/gtest.h>

#include "ChainFixtures.h"
#include "core/nft/NftDaoService.h"
#include "core/nft/NftMarketPlaceService.h"
#include "support/HttpFake.h"
#include "support/LocalNft.h"
#include "support/TaskRunner.h"

namespace test_nft_services {

using namespace contract_tests;
using testing_support::LocalNft;
using testing_support::runTask;
using testing_support::spinFor;
using testing_support::waitUntil;

namespace {

constexpr int kDeployer = 1;
// The second owner set up by LocalNft. Together with account 0, which wallet() returns, it lets
// the tests tell whose token or listing was read.
constexpr int kOther = LocalNft::kOtherOwnerIndex;

// Each test deploys its own token, NFT and marketplace, so token ids, listing ids and stock start
// from the same numbers every time, although the chain itself is shared.
class NftServicesChain : public ::testing::Test
{
protected:
    NftServicesChain()
        : chain(Ganache::shared()), nodeToken(testing_support::deployTestContract(
                                        chain, "TestToken", {"Node", "BRVN", BigInt(kOneToken * 1000)}, kDeployer)),
          nft(chain, webHost, nodeToken, kDeployer), nftSetting("nftContractAddress", nft.nft()),
          marketSetting("nftMarketplaceAddress", nft.market()),
          startSetting("nftStartBlock", QString::number(nft.startBlock())),
          client(eth::JsonRpcClient::withSocket(QUrl(chain.rpcUrl()), QUrl(chain.wsUrl()))), dao(client, 9898),
          market(client, 9898)
    {
    }
    // The destructor's body runs before the members are destroyed, so the WebSocket is closed
    // while the client, the services and the settings still exist.
    ~NftServicesChain() override { client.closeSocket(); }

    QString wallet() const { return chain.address(0); }

    const Ganache &chain;
    // The order of these members is a requirement: the web host and the token are passed to
    // LocalNft, whose addresses feed the settings, and the client must exist before the two
    // services that use it.
    testing_support::HttpFake webHost;
    QString nodeToken;
    LocalNft nft;
    SettingFor nftSetting;
    SettingFor marketSetting;
    SettingFor startSetting;
    eth::JsonRpcClient client;
    NftDaoService dao;
    NftMarketPlaceService market;
};

// Copies the list out for a failure message; the stream's error callback keeps its own share of
// the original.
QStringList errorsOf(const std::shared_ptr<QStringList> &errors)
{
    return *errors;
}

} // namespace

TEST_F(NftServicesChain, ReadsPriceStockOwnersUrisListingsAndLevels)
{
    // The price arrives as a variant of a BigInt or an error text. If the read failed, std::get
    // throws and the test fails with it, so a failure cannot pass for a price.
    EXPECT_EQ(std::get<BigInt>(runTask(dao.mintPriceUnits())), kOneToken * 2);
    // 1.5 tokens plus one unit is 1500000000000000001, which a double cannot hold. The equality
    // below fails if the price takes a detour through floating point.
    nft.setMintPrice(kOneToken * 3 / 2 + 1, kOneToken);
    EXPECT_EQ(std::get<BigInt>(runTask(dao.mintPriceUnits())), kOneToken * 3 / 2 + 1) << "exact to the unit";
    // The fixture has already minted four tokens, which come off the full stock.
    EXPECT_EQ(runTask(dao.getNftStock()), BigInt(LocalNft::kStock - 4));

    EXPECT_EQ(runTask(dao.getTokenURI(1)), nft.metadataUri("firefly.json"));
    EXPECT_EQ(runTask(dao.checkOwner(1)), wallet());
    EXPECT_EQ(runTask(dao.checkOwner(3)), chain.address(kOther));
    EXPECT_THROW(runTask(dao.checkOwner(99)), std::exception) << "a token that does not exist";

    // The fields are listing id, token id, seller, price and active flag. Listing and token ids
    // run apart: listing 1 sells token 2.
    EXPECT_EQ(runTask(market.getListingData(1)), (Listings{1, 2, wallet(), kOneToken * 5 / 2, true}));
    EXPECT_EQ(runTask(market.getListingData(2)), (Listings{2, 3, chain.address(kOther), kOneToken * 3, true}));
    nft.cancel(0, 1);
    EXPECT_FALSE(runTask(market.getListingData(1)).isActive);

    // The lists' batched reads: each read answered, a token that does not
    // exist failing alone.
    const QList<eth::ReadAnswer> owners = runTask(dao.ownersAndUris({1, 99, 3}));
    ASSERT_EQ(owners.size(), 6);
    ASSERT_TRUE(owners.at(0).values && owners.at(1).values && owners.at(4).values);
    // The batch hands back decoded values that have not been through the service's own conversion,
    // so the address is put in lower case before it is compared with the chain's spelling.
    EXPECT_EQ(owners.at(0).values->at(0).toString().toLower(), wallet());
    EXPECT_EQ(owners.at(1).values->at(0).toString(), nft.metadataUri("firefly.json"));
    EXPECT_EQ(owners.at(4).values->at(0).toString().toLower(), chain.address(kOther));
    EXPECT_FALSE(owners.at(2).values);
    EXPECT_TRUE(owners.at(2).error.contains("revert")) << owners.at(2).error.toStdString();
    const QList<eth::ReadAnswer> uris = runTask(dao.getTokenURIs({1}));
    // value(0) gives a default answer when the list is empty, so a short result fails this
    // assertion and does not index out of range.
    ASSERT_TRUE(uris.value(0).values);
    EXPECT_EQ(uris.at(0).values->at(0).toString(), nft.metadataUri("firefly.json"));
    const QList<eth::ReadAnswer> listings = runTask(market.getListings({2, 1}));
    ASSERT_TRUE(listings.size() == 2 && listings.at(0).values && listings.at(1).values);
    // Answers follow the order of the request, not of the ids: listing 2 was asked for first.
    // listingOf turns the raw outputs into the same record that getListingData returns.
    EXPECT_EQ(NftMarketPlaceService::listingOf(*listings.at(0).values),
              (Listings{2, 3, chain.address(kOther), kOneToken * 3, true}));
    EXPECT_FALSE(NftMarketPlaceService::listingOf(*listings.at(1).values).isActive);

    nft.setNftLevel(2, 3);
    EXPECT_EQ(runTask(dao.getNftLevel("2")), std::optional<QString>("3"));
    nft.setNftMintTime(2, 1700000000);
    EXPECT_EQ(runTask(dao.nftMintTime("2")), std::optional<QString>("1700000000"));
    EXPECT_EQ(runTask(dao.getNftLevel("2a")), std::nullopt) << "not a decimal id: no call";
    // Nothing is expected to listen on this port, so the connection itself fails. nftMintTime has
    // to turn that into an empty result, just as it does for an id it cannot parse.
    const NftDaoService unreachable(eth::JsonRpcClient(QUrl("http://127.0.0.1:1")), 9898);
    EXPECT_EQ(runTask(unreachable.nftMintTime("2")), std::nullopt) << "a failed read";
}

TEST_F(NftServicesChain, TransfersFromTheStartBlockThenLiveUntilCancelled)
{
    // The stream's callback writes into this list by reference, so the list is declared before the
    // stream and outlives it. The errors are held by a shared pointer that the callback copies.
    QList<Transfer> got;
    auto errors = std::make_shared<QStringList>();
    // The start block lies after the first two mints: their Transfers are
    // not part of the history.
    const qint64 afterTwoMints = nft.startBlock() + 4; // deploy, market, mint 1, mint 2 before it
    // The fixture's service was built before this setting changed. The history still starts at the
    // later block, so the setting is read when the stream is opened.
    const SettingFor later("nftStartBlock", QString::number(afterTwoMints));
    auto stream = dao.getAllNFT(
        [&got](const QList<QJsonObject> &logs) {
            for (const QJsonObject &log : logs)
                if (const auto transfer = Transfer::fromLog(log))
                    got.append(*transfer);
        },
        [errors](const QString &e) { errors->append(e); });
    // The stream turns live once the history has been handed over, which is why the list can be
    // checked right after the wait.
    ASSERT_TRUE(waitUntil([&] { return stream->isLive(); })) << errorsOf(errors).join("; ").toStdString();
    QList<BigInt> ids;
    for (const Transfer &t : got)
        ids.append(t.tokenId);
    EXPECT_EQ(ids, (QList<BigInt>{3, 4}));
    // A mint is logged as a transfer from the zero address.
    EXPECT_EQ(got.first().from, "0x0000000000000000000000000000000000000000");
    EXPECT_EQ(got.first().to, chain.address(kOther));

    nft.transfer(0, chain.address(2), 1);
    ASSERT_TRUE(waitUntil([&] { return got.size() == 3; }));
    EXPECT_EQ(got.last().from, wallet());
    EXPECT_EQ(got.last().to, chain.address(2));
    EXPECT_EQ(got.last().tokenId, BigInt(1));

    // The cancel is awaited before the next transfer is sent, so an event arriving afterwards
    // would mean that the subscription survived.
    runTask(stream->cancel());
    nft.transfer(2, wallet(), 1);
    // Keeps the event loop running for half a second. Without it a late event could not be
    // delivered, and the unchanged count would prove nothing.
    spinFor(500);
    EXPECT_EQ(got.size(), 3) << "nothing after cancel";
    EXPECT_TRUE(errors->isEmpty()) << errors->join("; ").toStdString();
}

TEST_F(NftServicesChain, ListingsFromTheEarliestBlockThenLive)
{
    QList<NewListing> got;
    auto errors = std::make_shared<QStringList>();
    auto stream = market.getUserNFT(
        [&got](const QList<QJsonObject> &logs) {
            for (const QJsonObject &log : logs)
                if (const auto listing = NewListing::fromLog(log))
                    got.append(*listing);
        },
        [errors](const QString &e) { errors->append(e); });
    ASSERT_TRUE(waitUntil([&] { return stream->isLive(); })) << errors->join("; ").toStdString();
    // The history holds the two listings made by the fixture. The size is asserted first because
    // the entries are then read by index.
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].tokenId, BigInt(2));
    EXPECT_EQ(got[0].listingId, BigInt(1));
    EXPECT_EQ(got[0].seller, wallet());
    EXPECT_EQ(got[1].seller, chain.address(kOther));

    // Account 0 lists token 1. Two listings exist already, so the new one gets id 3 and reaches
    // the callback over the live subscription.
    nft.list(0, 1, kOneToken);
    ASSERT_TRUE(waitUntil([&] { return got.size() == 3; }));
    EXPECT_EQ(got[2].tokenId, BigInt(1));
    EXPECT_EQ(got[2].listingId, BigInt(3));
    // Ends the stream while the list that its callback refers to is still in scope.
    runTask(stream->cancel());
}

TEST_F(NftServicesChain, WithoutAContractAddressTheStreamsSaySoAndReadsFail)
{
    const SettingFor none("nftContractAddress", "not an address");
    const SettingFor noMarket("nftMarketplaceAddress", "");
    const NftDaoService noDao(client, 9898);
    const NftMarketPlaceService noMarketService(client, 9898);
    QStringList errors;
    // With no usable address there is no stream object, and a caller must be ready for the null
    // pointer. The reason goes to the error callback before the call returns: the count below is
    // checked without running the event loop.
    EXPECT_EQ(noDao.getAllNFT([](const QList<QJsonObject> &) {}, [&errors](const QString &e) { errors.append(e); }),
              nullptr);
    EXPECT_EQ(
        noMarketService.getUserNFT([](const QList<QJsonObject> &) {}, [&errors](const QString &e) { errors.append(e); }),
        nullptr);
    EXPECT_EQ(errors.size(), 2);
    EXPECT_TRUE(std::holds_alternative<QString>(runTask(noDao.mintPriceUnits()))) << "unreadable: no price, never 0";
    EXPECT_THROW(runTask(noMarketService.getListingData(1)), std::exception);
}

} // namespace test_nft_services

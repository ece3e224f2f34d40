// The reward DAO and the NFT contract's member reads through BrevaneDaoService
// and NftDaoService, against the project's contracts on the local chain.
#include <gtest/gtest.h>

#include "ChainFixtures.h"
#include "core/eth/Units.h"
#include "core/nft/BrevaneDaoService.h"
#include "core/nft/NftDaoService.h"
#include "support/LocalNftRewards.h"
#include "support/LogCapture.h"
#include "support/TaskRunner.h"

using namespace contract_tests;
using testing_support::deployTestContract;
using testing_support::LocalNftRewards;
using testing_support::LogCapture;
using testing_support::runTask;

namespace {

// Indexes of accounts on the shared chain. The deployer pays for the contracts and holds the BRVN
// supply; the member owns the profile NFTs and signs the claims.
constexpr int kDeployer = 3;
constexpr int kMember = 4;
// Used by the exact-reward test and the malformed-id test. The other tests set rewards under
// months of their own, because what they write stays on the chain for the rest of the suite.
const QString kMonth = QStringLiteral("2024-3");

// One deployment for the suite (it funds the DAO from the deployer's
// coins); each test uses its own months and tokens.
struct Deployed
{
    QString brvn;
    std::unique_ptr<LocalNftRewards> rewards;
};

const Deployed &deployed()
{
    // A function-local static is built on first use and once per process, so the first test to run
    // pays for the deployment and the later ones get the same contracts.
    static const Deployed d = [] {
        const Ganache &chain = Ganache::shared();
        Deployed made;
        // The supply is one million whole tokens in the smallest unit. The same deployer index is
        // passed to LocalNftRewards below, so the account that funds the DAO is the one holding
        // these tokens.
        made.brvn = deployTestContract(chain, "TestToken", {"Brevane Node", "BRVN", BigInt(kOneToken * 1000000)}, kDeployer);
        made.rewards = std::make_unique<LocalNftRewards>(chain, kDeployer, made.brvn, chain.address(kMember));
        return made;
    }();
    return d;
}

// Every test gets new services and settings over the one shared deployment. Contract state
// therefore carries over from test to test, while the C++ objects do not.
class NftRewardDaoChain : public ::testing::Test
{
protected:
    NftRewardDaoChain()
        : chain(Ganache::shared()), brvn(deployed().brvn), rewards(*deployed().rewards),
          daoSetting("rewardDaoContractAddress", rewards.dao()), nftSetting("nftContractAddress", rewards.nft()),
          dao(clientOf(chain), BigInt(9898)), nft(clientOf(chain), BigInt(9898))
    {
    }

    std::optional<QString> read(const QString &function, const QString &key)
    {
        using Read = QCoro::Task<std::optional<QString>> (BrevaneDaoService::*)(QString) const;
        // Maps the contract's function name to the service method that reads it, so a test can
        // loop over names. QMap::value gives a null member pointer for an unknown name, and
        // calling through it is undefined, so callers must use one of these six names.
        static const QMap<QString, Read> reads{
            {"perL1NftReward", &BrevaneDaoService::getNftL1Reward},
            {"perL2NftReward", &BrevaneDaoService::getNftL2Reward},
            {"perL3NftReward", &BrevaneDaoService::getNftL3Reward},
            {"perL1NftRewardBRVN", &BrevaneDaoService::getNftL1RewardBRVN},
            {"perL2NftRewardBRVN", &BrevaneDaoService::getNftL2RewardBRVN},
            {"perL3NftRewardBRVN", &BrevaneDaoService::getNftL3RewardBRVN},
        };
        return runTask((dao.*reads.value(function))(key));
    }

    // Signs with the member's key; the second argument is the month. The result is one string for
    // both outcomes, a transaction hash or the text of the failure, so callers have to look at its
    // form.
    QString claim(const QString &nftId, const QString &key)
    {
        return runTask(dao.claimNftMemberReward(nftId, key, chain.privateKey(kMember)));
    }

    const Ganache &chain;
    QString brvn;
    const LocalNftRewards &rewards;
    // Members are initialised in the order of declaration, so both address settings are in place
    // before the services below are built, and they outlive those services on destruction.
    SettingFor daoSetting;
    SettingFor nftSetting;
    BrevaneDaoService dao;
    NftDaoService nft;
};

} // namespace

TEST_F(NftRewardDaoChain, EachRewardReadsItsOwnLevelAndCoinExactlyWith18Places)
{
    // One wei past 1.5 coins is beyond a double; the text keeps it.
    rewards.setRewards(kMonth, {BigInt(kOneToken * 3 / 2 + 1), BigInt(kOneToken * 2), BigInt(7)},
                       {BigInt(kOneToken * 10), BigInt(0), BigInt(kOneToken * 123456789 + 5)});
    const struct
    {
        const char *function;
        const char *text;
    } cases[] = {
        {"perL1NftReward", "1.500000000000000001"},     {"perL2NftReward", "2.000000000000000000"},
        {"perL3NftReward", "0.000000000000000007"},     {"perL1NftRewardBRVN", "10.000000000000000000"},
        {"perL2NftRewardBRVN", "0.000000000000000000"}, {"perL3NftRewardBRVN", "123456789.000000000000000005"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(read(c.function, kMonth), QString(c.text)) << c.function;
        // A month without rewards reads as zero, not as nothing.
        EXPECT_EQ(read(c.function, QStringLiteral("1999-1")), QString("0.000000000000000000")) << c.function;
    }
}

TEST_F(NftRewardDaoChain, AnUnreadableRewardIsNothingAndTheOthersStillRead)
{
    // The capture has to exist before the failing read, since the log line it looks for is written
    // during that read.
    LogCapture log;
    rewards.setRewards(QStringLiteral("2024-4"), LocalNftRewards::kCoinRewards, LocalNftRewards::kBrvnRewards);
    rewards.breakL1Reward(QStringLiteral("2024-4"));
    EXPECT_EQ(read("perL1NftReward", QStringLiteral("2024-4")), std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral("NFT :: perL1NftReward Error == ")));
    // Same month and same level, but the other currency: breaking the level-one coin reward must
    // leave the BRVN read untouched.
    EXPECT_EQ(read("perL1NftRewardBRVN", QStringLiteral("2024-4")), QString("10.000000000000000000"));
}

TEST_F(NftRewardDaoChain, AClaimPaysItsLevelFlipsOnlyItsMonthAndASecondIsRefused)
{
    const QString claimMonth = QStringLiteral("2024-5");
    const QString levelOne = QString::fromStdString(rewards.profileNfts()[0].str());
    const QString levelTwo = QString::fromStdString(rewards.profileNfts()[1].str());
    const QString member = chain.address(kMember);
    rewards.setRewards(claimMonth, LocalNftRewards::kCoinRewards, LocalNftRewards::kBrvnRewards);
    // The balance is taken before the claim and compared as a difference, because the member may
    // already hold BRVN from elsewhere on this chain.
    const BigInt brvnBefore = tokenUnits(chain, brvn, member);
    EXPECT_FALSE(runTask(dao.nftRewardClaims(levelTwo, claimMonth)));

    const QString hash = claim(levelTwo, claimMonth);
    // A hash is "0x" plus 64 hex digits, 66 characters in all. A failed claim returns its message
    // in the same string, so the form is asserted before the receipt is fetched.
    ASSERT_TRUE(hash.startsWith("0x") && hash.size() == 66) << hash.toStdString();
    EXPECT_EQ(chain.receipt(hash).value("status").toString(), "0x1");
    // The reward lists start at level one, so index 1 is the level-two reward that this NFT earns.
    EXPECT_EQ(tokenUnits(chain, brvn, member) - brvnBefore, LocalNftRewards::kBrvnRewards[1]);

    EXPECT_TRUE(runTask(dao.nftRewardClaims(levelTwo, claimMonth)));
    // The flag belongs to a pair of token and month. The same token in another month and another
    // token in the same month must both still be open.
    EXPECT_FALSE(runTask(dao.nftRewardClaims(levelTwo, QStringLiteral("2024-6"))));
    EXPECT_FALSE(runTask(dao.nftRewardClaims(levelOne, claimMonth)));

    // Opened after the successful claim, so the error line can come from nothing but the second
    // attempt.
    LogCapture log;
    const QString second = claim(levelTwo, claimMonth);
    EXPECT_TRUE(second.contains("already claimed")) << second.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("NFT :: claimNftMemberReward Error == ")));
    // Asks the contract through the test double and not through the service, to confirm that the
    // refused second claim left the flag set.
    EXPECT_TRUE(rewards.claimed(claimMonth, rewards.profileNfts()[1]));
}

TEST_F(NftRewardDaoChain, LevelAndMintTimeAreDecimalTextsAndAnUnreadableOneIsNothing)
{
    const QString id = QString::fromStdString(rewards.addMember(chain.address(kMember), 4, 1700000000).str());
    EXPECT_EQ(runTask(nft.getNftLevel(id)), QString("4"));
    EXPECT_EQ(runTask(nft.nftMintTime(id)), QString("1700000000"));
    // A token never minted reads 0, which the report treats as no mint time.
    EXPECT_EQ(runTask(nft.nftMintTime("999999")), QString("0"));

    LogCapture log;
    // Takes the place of the fixture's address for the rest of this test. It is declared ahead of
    // the new service, which therefore finds an address without code.
    SettingFor nowhere("nftContractAddress", freshAddress());
    const NftDaoService empty(clientOf(chain), BigInt(9898));
    EXPECT_EQ(runTask(empty.getNftLevel(id)), std::nullopt);
    EXPECT_EQ(runTask(empty.nftMintTime(id)), std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral("NFT :: Level Error == ")));
}

TEST_F(NftRewardDaoChain, AMalformedTokenIdOrNoContractGivesEachFailureValue)
{
    LogCapture log;
    // None of these is a run of decimal digits: a trailing letter, a sign and a leading space are
    // refused and not trimmed or partly parsed.
    for (const QString id : {QStringLiteral("12a"), QStringLiteral(""), QStringLiteral("-1"), QStringLiteral(" 1")}) {
        // A bool has no room for "unknown", so a failed read answers true. A caller then sees the
        // reward as taken and does not offer a claim it could not check.
        EXPECT_TRUE(runTask(dao.nftRewardClaims(id, kMonth))) << id.toStdString();
        EXPECT_EQ(runTask(nft.getNftLevel(id)), std::nullopt);
        EXPECT_EQ(runTask(nft.nftMintTime(id)), std::nullopt);
        EXPECT_TRUE(claim(id, kMonth).contains("is not a token id"));
    }
    EXPECT_TRUE(log.contains(QStringLiteral("NFT :: nftRewardClaims Error == ")));

    // Nothing deployed at the address: every read fails; a flag counts as claimed.
    SettingFor nowhere("rewardDaoContractAddress", freshAddress());
    const BrevaneDaoService empty(clientOf(chain), BigInt(9898));
    EXPECT_TRUE(runTask(empty.nftRewardClaims("1", kMonth)));
    EXPECT_EQ(runTask(empty.getNftL3Reward(kMonth)), std::nullopt);
}

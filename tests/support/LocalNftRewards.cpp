/*
 * Deploys and funds a reward contract, fills it with monthly rewards and mints one NFT per level
 * for a given owner, all from one deployer account. The constructor does this in dependency order:
 * the NFT contract's address goes into the reward contract, which then gets its funds and its
 * months. Afterwards tests add members or change rewards through call, which sends a checked
 * transaction, while claimed only reads. All writes end in sendAndCheck, so a failed step throws
 * and stops the set-up at once.
 */
#include "support/LocalNftRewards.h"

#include <QDateTime>

#include <stdexcept>

#include "core/abi/ContractAbi.h"
#include "core/eth/Hex.h"
#include "support/Contracts.h"
#include "support/Deploy.h"

namespace testing_support {

namespace {

const BigInt kRewardUnit("1000000000000000000");

ethabi::ContractAbi rewardAbiOf(const QString &artifact)
{
    return ethabi::ContractAbi::fromJson(contractArtifact(artifact).abi);
}

void sendAndCheck(const Ganache &chain, int fromIndex, const QString &to, const BigInt &value, const QByteArray &data)
{
    const QString hash = chain.sendTransaction(fromIndex, to, value, data, 300000);
    // The receipt must be checked, because a reverted transaction still returns a hash and would
    // otherwise leave the set-up half done unnoticed.
    if (chain.receipt(hash).value(QLatin1String("status")).toString() != QLatin1String("0x1"))
        throw std::runtime_error(QStringLiteral("NFT rewards set-up transaction %1 failed").arg(hash).toStdString());
}

QString monthKeyOf(const QDate &date)
{
    // The month has no leading zero: March ends in "-3", not "-03". Callers of setRewards,
    // breakL1Reward and claimed have to write their keys the same way to reach these months.
    return QStringLiteral("%1-%2").arg(date.year()).arg(date.month());
}

} // namespace

// Index 0 is level 1: 1.5, 2.5 and 4 coins. kRewardUnit must stay defined above these arrays,
// since globals in one file are initialised from top to bottom.
const std::array<BigInt, 3> LocalNftRewards::kCoinRewards = {kRewardUnit * 3 / 2, kRewardUnit * 5 / 2, kRewardUnit * 4};
const std::array<BigInt, 3> LocalNftRewards::kBrvnRewards = {kRewardUnit * 10, kRewardUnit * 20, kRewardUnit * 40};

LocalNftRewards::LocalNftRewards(const Ganache &chain, int deployerIndex, const QString &brvn, const QString &owner,
                                 const QString &nftContract)
    : m_chain(chain), m_deployer(deployerIndex), m_nft(nftContract.toLower()), m_ownNft(nftContract.isEmpty())
{
    // Without a given address the profile deploys its own NFT contract. This has to happen before
    // the next deployment, which takes m_nft as an argument.
    if (m_ownNft)
        m_nft = deployTestContract(chain, QStringLiteral("MemberNft"), {}, deployerIndex);
    m_dao = deployTestContract(chain, QStringLiteral("NftRewardDao"), {ethabi::Value(m_nft), ethabi::Value(brvn)},
                               deployerIndex);
    // A plain transfer of 200 coins with no call data; the 5000 BRVN follow as a call to the token
    // contract.
    sendAndCheck(chain, deployerIndex, m_dao, kRewardUnit * 200, {});
    const QByteArray fund = rewardAbiOf(QStringLiteral("TestToken"))
                                .function(QStringLiteral("transfer"))
                                .encodeCall({m_dao, BigInt(kRewardUnit * 5000)});
    sendAndCheck(chain, deployerIndex, brvn, 0, fund);

    // Months in both neighbours of this machine's zone are covered.
    const QDate today = QDate::currentDate();
    // Sets 27 months, oldest first, one transaction each. addMonths shortens the day where a month
    // has fewer, so going back from the 31st still lands in each month once and skips none.
    for (int back = 26; back >= 0; --back)
        setRewards(monthKeyOf(today.addMonths(-back)), kCoinRewards, kBrvnRewards);
    // Uses the same date as the reward keys, so both agree even if midnight passes during the
    // set-up. Noon keeps the date unchanged when the time is read in a zone a few hours away.
    const auto mintedMonthsAgo = [&today](int months) {
        return QDateTime(today.addMonths(-months), QTime(12, 0)).toSecsSinceEpoch();
    };
    // A braced list is evaluated from left to right, so the tokens are minted in level order and
    // the array index is the level minus one.
    m_profileNfts = {addMember(owner, 1, mintedMonthsAgo(3)), addMember(owner, 2, mintedMonthsAgo(14)),
                     addMember(owner, 3, mintedMonthsAgo(0))};
}

QJsonObject LocalNftRewards::settings() const
{
    QJsonObject values{{QStringLiteral("rewardDaoContractAddress"), m_dao}};
    if (m_ownNft)
        values.insert(QStringLiteral("nftContractAddress"), m_nft);
    return values;
}

void LocalNftRewards::call(const QString &contract, const QString &artifact, const QString &function,
                           const ethabi::Value::List &args) const
{
    // The ABI is parsed again for each call, and the temporary lives until the encoding is done.
    sendAndCheck(m_chain, m_deployer, contract, 0, rewardAbiOf(artifact).function(function).encodeCall(args));
}

BigInt LocalNftRewards::addMember(const QString &owner, int level, qint64 mintTime) const
{
    // This ABI is used even when another NFT contract was passed in: a selector depends only on
    // the function's name and parameter types, so any contract with these functions understands
    // the calls.
    const QString nft = QStringLiteral("MemberNft"); // the functions every NFT contract of the profile has
    call(m_nft, nft, QStringLiteral("mintTo"), {owner, QStringLiteral("")});
    // Kept in a local variable because total may refer into it.
    const ethabi::ContractAbi abi = rewardAbiOf(nft);
    const ethabi::Function &total = abi.function(QStringLiteral("totalMinted"));
    const QJsonObject query{{QStringLiteral("to"), m_nft}, {QStringLiteral("data"), eth::toHex(total.encodeCall({}))}};
    // Read right after the mint, when the total equals the new token's id; another mint in between
    // would make the next two calls change the wrong token.
    const BigInt tokenId = total
                               .decodeOutput(eth::fromHex(
                                   m_chain.rpc(QStringLiteral("eth_call"), {query, QStringLiteral("latest")}).toString()))
                               .at(0)
                               .toInteger();
    call(m_nft, nft, QStringLiteral("setNftLevel"), {tokenId, BigInt(level)});
    call(m_nft, nft, QStringLiteral("setNftMintTime"), {tokenId, BigInt(mintTime)});
    return tokenId;
}

void LocalNftRewards::setRewards(const QString &key, const std::array<BigInt, 3> &coin,
                                 const std::array<BigInt, 3> &brvn) const
{
    // Each inner list becomes one array argument, with the amounts for levels 1, 2 and 3 in that
    // order.
    call(m_dao, QStringLiteral("NftRewardDao"), QStringLiteral("setRewards"),
         {key, ethabi::Value::List{coin[0], coin[1], coin[2]}, ethabi::Value::List{brvn[0], brvn[1], brvn[2]}});
}

void LocalNftRewards::breakL1Reward(const QString &key) const
{
    call(m_dao, QStringLiteral("NftRewardDao"), QStringLiteral("breakL1Reward"), {key});
}

bool LocalNftRewards::claimed(const QString &key, const BigInt &tokenId) const
{
    const ethabi::ContractAbi abi = rewardAbiOf(QStringLiteral("NftRewardDao"));
    const ethabi::Function &f = abi.function(QStringLiteral("nftRewardClaims"));
    const QJsonObject query{{QStringLiteral("to"), m_dao},
                            {QStringLiteral("data"), eth::toHex(f.encodeCall({key, tokenId}))}};
    // Asks the latest block, so a claim shows up once its transaction is mined.
    const QJsonValue answer = m_chain.rpc(QStringLiteral("eth_call"), {query, QStringLiteral("latest")});
    return f.decodeOutput(eth::fromHex(answer.toString())).at(0).toBool();
}

} // namespace testing_support

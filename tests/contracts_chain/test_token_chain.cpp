// The wallet's token operations and the ERC-20 binding on a real local chain.
#include <gtest/gtest.h>

#include "ChainFixtures.h"
#include "core/abi/AbiError.h"
#include "core/contracts/Erc20.h"
#include "core/contracts/Erc20Service.h"
#include "core/decimal/NumberText.h"
#include "core/eth/EthErrors.h"
#include "core/eth/RpcError.h"
#include "core/eth/Units.h"
#include "core/utils/Web3Utils.h"
#include "core/wallet/Token.h"
#include "support/LogCapture.h"
#include "support/TaskRunner.h"

using namespace contract_tests;
using testing_support::deployTestContract;
using testing_support::LogCapture;
using testing_support::runTask;
using web3_wallet_backend::Token;
using web3_wallet_backend::TokenDetail;

namespace {
// Tokens deployed once for the program; account 0 holds their supply.
struct Tokens
{
    QString plain, six, nameless, wrapped;
};

const Tokens &tokens()
{
    // Deployed on first use and kept until the program ends. Tests share these balances, so they
    // use fresh recipients or compare with a balance read beforehand.
    static const Tokens t = [] {
        const Ganache &chain = Ganache::shared();
        Tokens out;
        out.plain = deployTestContract(chain, "TestToken", {"Test Token", "TST", BigInt(kOneToken * 1000)});
        // At 6 decimals, 10^12 base units are one million whole tokens.
        out.six = deployTestContract(chain, "SixDecimalToken", {"Dollar", "USD6", BigInt(1000000000000)});
        out.nameless = deployTestContract(chain, "NamelessToken", {"NONAME", kOneToken});
        out.wrapped = deployTestContract(chain, "WrappedCoin");
        return out;
    }();
    return t;
}

// The amount is in base units and is not scaled, so the caller must allow for the token's
// decimals.
QByteArray transferCall(const QString &to, const BigInt &units)
{
    return Erc20::abi()->function("transfer").encodeCall({to, units});
}
} // namespace

TEST(TokenChain, BalanceIsExactTextInTheTokensDecimals)
{
    const Ganache &chain = Ganache::shared();
    const QString rpc = chain.rpcUrl();
    // New addresses start at zero, which lets the exact texts below hold whatever other tests have
    // sent.
    const QString holder = freshAddress(), other = freshAddress();
    chain.sendTransaction(0, tokens().plain, 0, transferCall(holder, BigInt("1234567890123456789")));
    chain.sendTransaction(0, tokens().six, 0, transferCall(holder, 1000000));
    chain.sendTransaction(0, tokens().six, 0, transferCall(other, 1));

    // Nineteen significant digits are more than a double can hold, so this fails if the balance
    // ever passes through one.
    EXPECT_EQ(runTask(Token::getTokenBalance(tokens().plain, holder, rpc)), QString("1.234567890123456789"));
    EXPECT_EQ(runTask(Token::getTokenBalance(tokens().six, holder, rpc)), QString("1.000000"));
    // One base unit is the smallest balance at 6 decimals; its leading zeros must be kept.
    EXPECT_EQ(runTask(Token::getTokenBalance(tokens().six, other, rpc)), QString("0.000001"));
    // A zero balance is still an answer, padded to the token's decimals, while a failed read gives
    // nullopt.
    EXPECT_EQ(runTask(Token::getTokenBalance(tokens().plain, freshAddress(), rpc)), QString("0.000000000000000000"));
    // A caller that knows the decimals saves the read.
    EXPECT_EQ(runTask(Token::getTokenBalance(tokens().six, holder, rpc, 6)), QString("1.000000"));

    LogCapture log;
    const QString reverter = deployTestContract(chain, "Reverter");
    EXPECT_EQ(runTask(Token::getTokenBalance(reverter, holder, rpc)), std::nullopt);
    EXPECT_EQ(runTask(Token::getTokenBalance(freshAddress(), holder, rpc)), std::nullopt); // no contract
    // Filtered by prefix because the capture is also open during the deployment of the reverting
    // contract.
    EXPECT_EQ(log.lines().filter("Fetching Token Balance Error = ").size(), 2) << log.joined().toStdString();
}

TEST(TokenChain, DetailTellsTokensFromOtherAddresses)
{
    const Ganache &chain = Ganache::shared();
    const QString rpc = chain.rpcUrl();
    // The decimals come back as text, and the final flag marks the address as a token.
    EXPECT_EQ(runTask(Token::getTokenDetail(tokens().plain, rpc)), (TokenDetail{"Test Token", "TST", "18", true}));
    EXPECT_EQ(runTask(Token::getTokenDetail(tokens().six, rpc)), (TokenDetail{"Dollar", "USD6", "6", true}));

    LogCapture log;
    // Three ways to fail: an account without code, a token that lacks usable details, and a
    // contract that is no token. Each must give the default detail, with no field partly filled.
    const QStringList notTokens = {chain.address(3), tokens().nameless, deployTestContract(chain, "CodecProbe")};
    for (const QString &address : notTokens)
        EXPECT_EQ(runTask(Token::getTokenDetail(address, rpc)), TokenDetail{}) << address.toStdString();
    EXPECT_EQ(log.lines().filter("Fetching Detail Error = ").size(), notTokens.size());
}

TEST(TokenChain, FeeIsTheGasOfTheTokenTransfer)
{
    const Ganache &chain = Ganache::shared();
    LogCapture log;
    const QString to = freshAddress();
    const double fee = runTask(Token::getTokenEstGasFee(tokens().plain, chain.address(0), to, "2.5", chain.rpcUrl()));
    // The same transfer built by hand, with 2.5 tokens as 5/2 of 10^18 units. Sender, recipient
    // and amount must match the call above, because gas depends on the data bytes and on the
    // storage touched.
    const QJsonObject call{
        {"from", chain.address(0)}, {"to", tokens().plain}, {"data", eth::toHex(transferCall(to, kOneToken * 5 / 2))}};
    const BigInt gas = eth::fromQuantity(chain.rpc("eth_estimateGas", {call}).toString());
    // 21000 is the base gas of a plain coin transfer, so an estimate that left out the token call
    // would fail here.
    EXPECT_GT(gas, 21000);
    // Gas times price is in the coin's smallest unit: 50000 gas at 20 gwei would be 10^15 units,
    // or 0.001 coin.
    EXPECT_DOUBLE_EQ(fee, eth::unitsToWholeCoinsDouble(gas * chain.gasPrice()));
    EXPECT_TRUE(log.contains("gas price = " + QString::fromStdString(chain.gasPrice().str())));
    // The line labelled as the gas fee holds the gas amount, not its cost.
    EXPECT_TRUE(log.contains("gas fee = " + QString::fromStdString(gas.str())));
    // Matches a whole line, since the text "fee = " also occurs inside the "gas fee = " line.
    EXPECT_TRUE(log.lines().contains("fee = " + doubleText(fee))) << log.joined().toStdString();

    // More than the sender holds: the estimate reverts, and that is its answer.
    EXPECT_THROW(
        (void)runTask(Token::getTokenEstGasFee(tokens().plain, chain.address(4), freshAddress(), "1", chain.rpcUrl())),
        eth::RpcError);
    // The error is logged as well as thrown to the caller.
    EXPECT_TRUE(log.contains("Fetching Est Gas Fee Error = RPC error")) << log.joined().toStdString();
}

TEST(TokenChain, TransferIsMinedInTheTokensUnits)
{
    const Ganache &chain = Ganache::shared();
    const QString rpc = chain.rpcUrl();
    const QString to = freshAddress();
    const QString key = chain.privateKey(0);

    const QString hash = runTask(Token::transferToken(tokens().plain, to, "1.5", key, rpc, chain.chainId()));
    // A failed transfer returns its error as text, so the shape of the result is what tells a hash
    // from a failure.
    ASSERT_TRUE(isTransactionHash(hash)) << hash.toStdString();
    EXPECT_EQ(chain.receipt(hash).value("status").toString(), "0x1");
    EXPECT_EQ(tokenUnits(chain, tokens().plain, to), kOneToken * 3 / 2);

    // "1" of a 6-decimal token is 10^6 base units.
    ASSERT_TRUE(isTransactionHash(runTask(Token::transferToken(tokens().six, to, "1", key, rpc, chain.chainId()))));
    // Scaling by 18 decimals would ask for 10^18 units, more than the whole supply of 10^12, and
    // the transfer would be refused.
    EXPECT_EQ(tokenUnits(chain, tokens().six, to), 1000000);
    EXPECT_EQ(runTask(Token::getTokenBalance(tokens().six, to, rpc)), QString("1.000000"));

    // Refused by the contract: the node's error, logged.
    LogCapture log;
    // Unlike the fee estimate, a refused transfer does not throw: the error is the returned text.
    const QString refused = runTask(
        Token::transferToken(tokens().plain, to, "1", chain.privateKey(4), rpc, chain.chainId()));
    EXPECT_TRUE(refused.startsWith("Transfer Error: RPC error")) << refused.toStdString();
    EXPECT_TRUE(log.contains("Transfer token Error = RPC error"));
    // The key is searched for without its 0x prefix, so a bare copy in the message is found too.
    EXPECT_FALSE(refused.contains(chain.privateKey(4).mid(2)));
}

TEST(Erc20Chain, ApproveTheMaximumReadsBackAsAllowance)
{
    const Ganache &chain = Ganache::shared();
    const Erc20 token(eth::Address::parse(tokens().plain), clientOf(chain), chain.chainId());
    const auto owner = eth::Address::parse(chain.address(2));
    // A spender nobody has approved makes the first allowance zero on every run.
    const auto spender = eth::Address::parse(freshAddress());

    EXPECT_EQ(runTask(token.allowance(owner, spender)), 0);
    // The owner's own key must sign, since the contract records the allowance under the sender.
    const QString hash = runTask(token.approve(spender, kMaxUint256, eth::PrivateKey::fromHex(chain.privateKey(2))));
    EXPECT_EQ(chain.receipt(hash).value("status").toString(), "0x1");
    // The maximum, 2^256 - 1, fills all 256 bits, so a narrower or signed conversion on either
    // path would change it.
    EXPECT_EQ(runTask(token.allowance(owner, spender)), kMaxUint256);
    EXPECT_EQ(runTask(token.totalSupply()), kOneToken * 1000);
}

TEST(Erc20Chain, DepositAndWithdrawMoveCoinAndWrappedBalances)
{
    const Ganache &chain = Ganache::shared();
    const QString account = chain.address(3);
    const auto key = eth::PrivateKey::fromHex(chain.privateKey(3));
    const Erc20 wrapped(eth::Address::parse(tokens().wrapped), clientOf(chain), 9898);

    const BigInt coinBefore = chain.balance(account);
    const BigInt wrappedBefore = tokenUnits(chain, tokens().wrapped, account);
    eth::TxRequest tx;
    // A deposit has no amount argument: the coins sent with the transaction are the amount
    // wrapped.
    tx.value = kOneToken * 2;
    const QString deposit = runTask(wrapped.deposit(key, tx));
    EXPECT_EQ(chain.receipt(deposit).value("status").toString(), "0x1");
    EXPECT_EQ(tokenUnits(chain, tokens().wrapped, account), wrappedBefore + kOneToken * 2);
    EXPECT_LT(chain.balance(account), coinBefore - kOneToken * 2); // the value and the gas

    // Read again after the deposit, so that the withdrawal is measured without the deposit's value
    // and gas.
    const BigInt coinMid = chain.balance(account);
    const QString withdraw = runTask(wrapped.withdraw(kOneToken / 2, key));
    EXPECT_EQ(chain.receipt(withdraw).value("status").toString(), "0x1");
    // 2 deposited less 0.5 withdrawn leaves 1.5 above the starting balance.
    EXPECT_EQ(tokenUnits(chain, tokens().wrapped, account), wrappedBefore + kOneToken * 3 / 2);
    EXPECT_GT(chain.balance(account), coinMid); // half a coin back, less far less gas
    // Compared with the binding's own reading and not a fixed number, because the supply follows
    // what is deposited.
    EXPECT_EQ(runTask(Erc20Service(clientOf(chain), tokens().wrapped, 9898).getTotalSupply()),
              Big(eth::formatUnits(runTask(wrapped.totalSupply()), 18)));

    // Withdrawing more than is held reverts in the estimate.
    EXPECT_THROW(runTask(wrapped.withdraw(kOneToken * 1000, key)), eth::RpcError);
}

TEST(Erc20Chain, ServiceTotalSupplyIsWholeTokens)
{
    const Ganache &chain = Ganache::shared();
    const Erc20Service service(clientOf(chain), tokens().plain, 9898);
    EXPECT_EQ(runTask(service.getTotalSupply()), Big("1000"));
    const QString odd = deployTestContract(chain, "TestToken", {"Odd", "ODD", BigInt("1234567890123456789")});
    // The decimal type must keep all 18 places; a double would round the last digits.
    EXPECT_EQ(runTask(Erc20Service(clientOf(chain), odd, 9898).getTotalSupply()), Big("1.234567890123456789"));

    // A malformed address is refused by the constructor, before any request.
    EXPECT_THROW(Erc20Service(clientOf(chain), "0x1234", 9898), eth::FormatError);
    // A well-formed address without a contract is accepted at construction. The read then returns
    // empty data, which fails in decoding and so is not an RPC error.
    EXPECT_THROW(runTask(Erc20Service(clientOf(chain), freshAddress(), 9898).getTotalSupply()), ethabi::AbiError);
}

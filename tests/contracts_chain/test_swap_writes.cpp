// The router's six swaps, the approval and allowance, wrap and unwrap,
// against the published v2 factory, router and WETH9 on the local chain.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonObject>

#include <functional>

#include "ChainFixtures.h"
#include "core/contracts/Erc20.h"
#include "core/crypto/Digest.h"
#include "core/eth/Units.h"
#include "core/swap/SwapService.h"
#include "support/LogCapture.h"
#include "support/TaskRunner.h"
#include "support/UniswapFixture.h"

namespace test_swap_writes {

using namespace contract_tests;
using testing_support::deployTestContract;
using testing_support::LogCapture;
using testing_support::runTask;
using testing_support::UniswapFixture;

namespace {
constexpr int kTrader = 3;

// A/B and A/WETH pools; the trader holds A and B and has approved nothing.
struct WriteMarket
{
    UniswapFixture uni;
    QString a, b;
};

const WriteMarket &writeMarket()
{
    static const WriteMarket m = [] {
        const Ganache &chain = Ganache::shared();
        WriteMarket out;
        out.uni = UniswapFixture::deploy(chain);
        out.a = deployTestContract(chain, "TestToken", {"Alpha", "A", BigInt(kOneToken * 1000000)});
        out.b = deployTestContract(chain, "TestToken", {"Beta", "B", BigInt(kOneToken * 1000000)});
        out.uni.addLiquidity(chain, out.a, out.b, kOneToken * 1000, kOneToken * 2000);
        out.uni.addLiquidityWithCoin(chain, out.a, kOneToken * 1000, kOneToken * 100);
        for (const QString &token : {out.a, out.b}) {
            const QByteArray transfer =
                Erc20::abi()->function("transfer").encodeCall({chain.address(kTrader), BigInt(kOneToken * 1000)});
            chain.receipt(chain.sendTransaction(0, token, 0, transfer, 200000));
        }
        // Start both pools' price accumulators, as any pool in use has them:
        // a node estimates a swap at the latest block's time, so a pool last
        // touched in that second leaves the accumulators' first writes (two
        // fresh storage slots) out of the estimate, more than the headroom
        // the service adds, and the swap would run out of gas when it is
        // mined a second later.
        chain.increaseTime(1);
        const QByteArray sync = crypto::keccak256(QByteArrayLiteral("sync()")).left(4);
        for (const QString &token : {out.b, out.uni.weth})
            chain.receipt(chain.sendTransaction(0, out.uni.pair(chain, out.a, token), 0, sync, 200000));
        return out;
    }();
    return m;
}

// The clock the service is given: ahead of the chain's own, which other
// tests on the shared chain may have moved forward, so the deadline holds.
qint64 serviceNow(const Ganache &chain)
{
    const QJsonObject latest = chain.rpc("eth_getBlockByNumber", {"latest", false}).toObject();
    return qint64(eth::fromQuantity(latest.value("timestamp").toString())) + 1000;
}

SwapService service(const Ganache &chain, qint64 now)
{
    return SwapService(clientOf(chain), chain.chainId(), [now] { return now; });
}

SwapService service(const Ganache &chain)
{
    return service(chain, serviceNow(chain));
}

// What the account paid for gas in a mined transaction.
BigInt gasPaid(const Ganache &chain, const QString &hash)
{
    const BigInt used = eth::fromQuantity(chain.receipt(hash).value("gasUsed").toString());
    return used * eth::fromQuantity(chain.transaction(hash).value("gasPrice").toString());
}

bool succeeded(const Ganache &chain, const QString &hash)
{
    return chain.receipt(hash).value("status").toString() == "0x1";
}

// A side of a trade: the coin (empty token) or a token.
BigInt holding(const Ganache &chain, const QString &token, const QString &owner)
{
    return token.isEmpty() ? chain.balance(owner) : tokenUnits(chain, token, owner);
}
// The trader on the shared chain, with the router set for the service.
class SwapWrites : public ::testing::Test
{
protected:
    const Ganache &chain = Ganache::shared();
    const WriteMarket &m = writeMarket();
    SettingFor router{"routerContract", m.uni.router};
    const QString trader = chain.address(kTrader);
    const QString key = chain.privateKey(kTrader);
};
} // namespace

TEST_F(SwapWrites, ApprovalSetsTheLargestAllowanceAndAFailedReadIsText)
{
    const SwapService swap = service(chain);

    const auto before = runTask(swap.checkTokenApproveAmount(trader, m.b, std::nullopt));
    ASSERT_TRUE(std::holds_alternative<BigInt>(before));
    EXPECT_EQ(std::get<BigInt>(before), BigInt(0));
    const QString hash = runTask(swap.approveTokenAmount(chain.privateKey(kTrader), m.b));
    ASSERT_TRUE(succeeded(chain, hash)) << hash.toStdString();
    const auto after = runTask(swap.checkTokenApproveAmount(trader, m.b, std::nullopt));
    ASSERT_TRUE(std::holds_alternative<BigInt>(after));
    EXPECT_EQ(std::get<BigInt>(after), kMaxUint256);

    LogCapture log;
    const auto noToken = runTask(swap.checkTokenApproveAmount(trader, freshAddress(), std::nullopt));
    ASSERT_TRUE(std::holds_alternative<QString>(noToken));
    EXPECT_FALSE(std::get<QString>(noToken).isEmpty());
    EXPECT_EQ(log.lines().filter("Error in check approval EQL Amount == ").size(), 1);
}

TEST_F(SwapWrites, EachSwapMovesTheQuotedAmountsAndPassesItsBound)
{
    const qint64 now = serviceNow(chain);
    const SwapService swap = service(chain, now);
    const QString weth = m.uni.weth;
    for (const QString &token : {m.a, m.b})
        ASSERT_TRUE(succeeded(chain, runTask(swap.approveTokenAmount(key, token))));

    using Op = std::function<QCoro::Task<QString>(const SwapService &, QString, QString, QString, QString, QString)>;
    struct Case
    {
        const char *function;
        Op op;
        QString payToken, receiveToken; // empty: the coin (its contract on the path is WETH)
        bool exactIn;
        const char *first, *second;
    };
    const QList<Case> cases = {
        {"swapExactETHForTokens",
         [](const SwapService &s, QString k, QString f, QString a, QString b, QString t) {
             return s.swapECoinToToken(k, f, a, b, t, std::nullopt);
         },
         "", m.a, true, "0.5", "4.1"},
        {"swapETHForExactTokens", &SwapService::swapCoinToEToken, "", m.a, false, "0.7", "5"},
        {"swapExactTokensForETH", &SwapService::swapETokenToCoin, m.a, "", true, "3", "0.25"},
        {"swapTokensForExactETH", &SwapService::swapTokenToECoin, m.a, "", false, "4", "0.3"},
        {"swapExactTokensForTokens", &SwapService::swapETokenToToken, m.a, m.b, true, "2.5", "4.5"},
        {"swapTokensForExactTokens", &SwapService::swapTokenToEToken, m.b, m.a, false, "9", "4.25"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.function);
        const QString from = c.payToken.isEmpty() ? weth : c.payToken;
        const QString to = c.receiveToken.isEmpty() ? weth : c.receiveToken;
        const BigInt first = eth::parseEther(c.first), second = eth::parseEther(c.second);
        // What the pool gives or takes now: the amounts the swap must move.
        const BigInt paid = c.exactIn ? first : *runTask(swap.quoteInUnits(c.second, from, to));
        const BigInt received = c.exactIn ? *runTask(swap.quoteOutUnits(c.first, from, to)) : second;
        ASSERT_TRUE(c.exactIn ? received >= second : paid <= first) << "the case's bound would fail";

        const BigInt payBefore = holding(chain, c.payToken, trader);
        const BigInt receiveBefore = holding(chain, c.receiveToken, trader);
        const QString hash = runTask(c.op(swap, key, from, c.first, c.second, to));
        ASSERT_TRUE(succeeded(chain, hash)) << hash.toStdString();

        const BigInt gas = gasPaid(chain, hash);
        EXPECT_EQ(payBefore - holding(chain, c.payToken, trader), paid + (c.payToken.isEmpty() ? gas : BigInt(0)));
        EXPECT_EQ(holding(chain, c.receiveToken, trader) - receiveBefore,
                  received - (c.receiveToken.isEmpty() ? gas : BigInt(0)));

        // The call: the bound as given, path [from, to], the signer as
        // recipient, deadline = the service clock + 300 s; the coin paid is
        // the first amount (the maximum where the output is exact).
        const QJsonObject tx = chain.transaction(hash);
        EXPECT_EQ(tx.value("to").toString(), m.uni.router);
        EXPECT_EQ(eth::fromQuantity(tx.value("value").toString()), c.payToken.isEmpty() ? first : BigInt(0));
        const ethabi::Value::List args =
            Swap::abi()->function(c.function).decodeCall(eth::fromHex(tx.value("input").toString()));
        const bool coinIn = c.payToken.isEmpty();
        ethabi::Value::List expected;
        if (coinIn)
            expected = {second};
        else if (c.exactIn)
            expected = {first, second};
        else
            expected = {second, first};
        for (ethabi::Value v : ethabi::Value::List{ethabi::Value::List{from, to}, trader, BigInt(now + 300)})
            expected.push_back(std::move(v));
        EXPECT_EQ(args, expected);
    }
}

TEST_F(SwapWrites, ABoundTheMarketCannotMeetIsRefusedBeforeAnythingIsSent)
{
    const SwapService swap = service(chain);
    ASSERT_TRUE(succeeded(chain, runTask(swap.approveTokenAmount(key, m.a))));
    const QJsonValue sentBefore = chain.rpc("eth_getTransactionCount", {trader, "latest"});
    LogCapture log;
    // At least 1000 out for 1 in, and 1 out for at most a billionth in: the
    // router's own reasons, in the wallet's words; the node's text is logged.
    for (const QString &result : {runTask(swap.swapETokenToToken(key, m.a, "1", "1000", m.b)),
                                  runTask(swap.swapTokenToEToken(key, m.a, "0.000000001", "1", m.b))})
        EXPECT_EQ(result, SwapOperations::kPriceMoved);
    EXPECT_EQ(log.lines().filter("INSUFFICIENT_OUTPUT_AMOUNT").size(), 1) << log.joined().toStdString();
    EXPECT_EQ(log.lines().filter("EXCESSIVE_INPUT_AMOUNT").size(), 1);
    EXPECT_EQ(chain.rpc("eth_getTransactionCount", {trader, "latest"}), sentBefore);
    // An amount that is no number is refused before anything is sent.
    EXPECT_FALSE(runTask(swap.swapETokenToToken(key, m.a, "1e", "0", m.b)).startsWith("0x"));
}

TEST_F(SwapWrites, ACoinPaymentGivenItsFeesGasGoesAtThatGasPrice)
{
    const SwapService swap = service(chain);
    struct Case
    {
        const char *name;
        QString to; // the wrapped coin itself: a wrap
    };
    for (const Case &c : {Case{"swap", m.a}, Case{"wrap", m.uni.weth}}) {
        SCOPED_TRACE(c.name);
        const std::optional<CoinSwapGas> gas = runTask(swap.coinSwapFee(trader, m.uni.weth, c.to, kOneToken / 2));
        ASSERT_TRUE(gas.has_value());
        EXPECT_EQ(gas->gasPrice, chain.gasPrice());
        // The node's price rose meanwhile: the write keeps the one its fee was read at.
        const CoinSwapGas given{gas->gasLimit, gas->gasPrice * 3};
        const QString hash = c.to == m.uni.weth ? runTask(swap.wrap("1", key, m.uni.weth, given))
                                                : runTask(swap.swapECoinToToken(key, m.uni.weth, "1", "0", c.to, given));
        ASSERT_TRUE(succeeded(chain, hash)) << hash.toStdString();
        EXPECT_EQ(eth::fromQuantity(chain.transaction(hash).value("gasPrice").toString()), given.gasPrice);
        // What the fee kept covers what the write cost.
        EXPECT_LE(gasPaid(chain, hash), given.fee());
    }
}

TEST_F(SwapWrites, WrapAndUnwrapMoveOneToOne)
{
    const SwapService swap = service(chain);
    const BigInt amount = eth::parseEther("1.234567890123456789");

    BigInt coin = chain.balance(trader), wrapped = tokenUnits(chain, m.uni.weth, trader);
    QString hash = runTask(swap.wrap("1.234567890123456789", key, m.uni.weth, std::nullopt));
    ASSERT_TRUE(succeeded(chain, hash)) << hash.toStdString();
    EXPECT_EQ(coin - chain.balance(trader), amount + gasPaid(chain, hash));
    EXPECT_EQ(tokenUnits(chain, m.uni.weth, trader) - wrapped, amount);

    coin = chain.balance(trader);
    wrapped = tokenUnits(chain, m.uni.weth, trader);
    hash = runTask(swap.unwrap("1.234567890123456789", key, m.uni.weth));
    ASSERT_TRUE(succeeded(chain, hash)) << hash.toStdString();
    EXPECT_EQ(chain.balance(trader) - coin, amount - gasPaid(chain, hash));
    EXPECT_EQ(wrapped - tokenUnits(chain, m.uni.weth, trader), amount);

    // More than is wrapped: the contract refuses, the text comes back.
    EXPECT_FALSE(runTask(swap.unwrap("1000000", key, m.uni.weth)).startsWith("0x"));
}

} // namespace test_swap_writes

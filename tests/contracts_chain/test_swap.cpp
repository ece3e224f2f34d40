// Router quotes: against the published v2 factory and router on the local
// chain, and against the fake node for the requests and failures.
#include <gtest/gtest.h>

#include "ChainFixtures.h"
#include "core/abi/AbiCodec.h"
#include "core/eth/Units.h"
#include "core/swap/SwapService.h"
#include "eth/FakeChain.h"
#include "support/LogCapture.h"
#include "support/RpcFake.h"
#include "support/TaskRunner.h"
#include "support/UniswapFixture.h"

using namespace contract_tests;
using testing_support::deployTestContract;
using testing_support::LogCapture;
using testing_support::RpcFake;
using testing_support::runTask;
using testing_support::UniswapFixture;
using Reply = RpcFake::Reply;

namespace {
// The v2 pool formulas (0.3 % fee).
BigInt amountOut(const BigInt &in, const BigInt &reserveIn, const BigInt &reserveOut)
{
    // Scaling the input by 997 and its reserve by 1000 takes the fee in whole numbers, and the
    // division rounds down in the pool's favour. With 1 A into 1000 A : 2000 B this is 1994000 /
    // 1000997, about 1.992 B.
    return in * 997 * reserveOut / (reserveIn * 1000 + in * 997);
}
// The inverse of amountOut. The division rounds down, so the final 1 makes the input sufficient: 1
// B from 1000 A : 2000 B costs about 0.50175 A plus one base unit. The output must stay below its
// reserve, or the divisor is zero or negative.
BigInt amountIn(const BigInt &out, const BigInt &reserveIn, const BigInt &reserveOut)
{
    return reserveIn * out * 1000 / ((reserveOut - out) * 997) + 1;
}

// A router with an A/B pool of 1000 A : 2000 B, a C/WETH pool of 10 C : 4
// coins, and a token D without any pool; deployed once for the program.
struct Market
{
    UniswapFixture uni;
    QString a, b, c, d;
};

const Market &market()
{
    // A function-local static runs the deployment on the first call only, so every test gets the
    // same addresses and a change to the reserves would show in all of them.
    static const Market m = [] {
        const Ganache &chain = Ganache::shared();
        Market out;
        out.uni = UniswapFixture::deploy(chain);
        const BigInt supply = kOneToken * 1000000;
        out.a = deployTestContract(chain, "TestToken", {"Alpha", "A", supply});
        out.b = deployTestContract(chain, "TestToken", {"Beta", "B", supply});
        out.c = deployTestContract(chain, "TestToken", {"Gamma", "C", supply});
        out.d = deployTestContract(chain, "TestToken", {"Delta", "D", supply});
        out.uni.addLiquidity(chain, out.a, out.b, kOneToken * 1000, kOneToken * 2000);
        out.uni.addLiquidityWithCoin(chain, out.c, kOneToken * 10, kOneToken * 4);
        return out;
    }();
    return m;
}

// Builds the return data of a router quote. The outer list is the list of return values and has
// one entry, the whole array.
QString encodedAmounts(const ethabi::Value::List &amounts)
{
    return eth::toHex(ethabi::encode({ethabi::Type::parse("uint256[]")}, {ethabi::Value(amounts)}));
}
} // namespace

TEST(SwapChain, PoolsAreWhereTheRouterLooks)
{
    const Ganache &chain = Ganache::shared();
    const Market &m = market();
    // The router's pair code hash matches the factory build it runs against.
    EXPECT_EQ(m.uni.pair(chain, m.a, m.b), m.uni.pairAddressFor(m.a, m.b));
    // The tokens are named in opposite orders on the two sides, so this also holds the derived
    // address to be independent of their order.
    EXPECT_EQ(m.uni.pair(chain, m.c, m.uni.weth), m.uni.pairAddressFor(m.uni.weth, m.c));
    // The factory answers the zero address for a pair that was never created.
    EXPECT_EQ(m.uni.pair(chain, m.a, m.d), "0x" + QString(40, u'0'));
}

TEST(SwapChain, QuotesInBothDirections)
{
    const Ganache &chain = Ganache::shared();
    const Market &m = market();
    SettingFor router("routerContract", m.uni.router);
    const SwapService swap(clientOf(chain), 9898);
    // These must equal the liquidity market() adds for A and B. Quotes only read the pool, so the
    // same reserves hold for each case.
    const BigInt ra = kOneToken * 1000, rb = kOneToken * 2000;

    struct Case
    {
        const char *amount;
        QString from, to;
        BigInt outUnits, inUnits;
    };
    // Reversing the direction swaps the reserves passed to the formulas. The last case covers
    // unequal, small reserves: 1 C in gives about 0.363 WETH, while 1 WETH out needs about 3.343
    // C.
    const QList<Case> cases = {
        {"1", m.a, m.b, amountOut(kOneToken, ra, rb), amountIn(kOneToken, ra, rb)},
        {"1", m.b, m.a, amountOut(kOneToken, rb, ra), amountIn(kOneToken, rb, ra)},
        {"0.5", m.a, m.b, amountOut(kOneToken / 2, ra, rb), amountIn(kOneToken / 2, ra, rb)},
        {"1", m.c, m.uni.weth, amountOut(kOneToken, kOneToken * 10, kOneToken * 4),
         amountIn(kOneToken, kOneToken * 10, kOneToken * 4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_DOUBLE_EQ(runTask(swap.getAmountOutRate(c.amount, c.from, c.to)), eth::unitsToWholeCoinsDouble(c.outUnits));
        // Here the amount is what should come out in the second token, and the answer is what must
        // be paid in the first.
        EXPECT_DOUBLE_EQ(runTask(swap.getAmountInRate(c.amount, c.from, c.to)), eth::unitsToWholeCoinsDouble(c.inUnits));
    }
    // A plain figure that does not come from the helper formulas, so an error shared by them and
    // the service would still show.
    EXPECT_NEAR(runTask(swap.getAmountOutRate("1", m.a, m.b)), 1.99, 0.01);
}

TEST(SwapChain, NoPoolNoAmountOrNoRouterQuoteZero)
{
    const Ganache &chain = Ganache::shared();
    const Market &m = market();
    SettingFor router("routerContract", m.uni.router);
    const SwapService swap(clientOf(chain), 9898);
    LogCapture log;
    EXPECT_EQ(runTask(swap.getAmountOutRate("1", m.a, m.d)), 0.0);
    EXPECT_EQ(runTask(swap.getAmountInRate("1", m.d, m.a)), 0.0);
    EXPECT_EQ(runTask(swap.getAmountOutRate("0", m.a, m.b)), 0.0);   // the router refuses a zero amount
    EXPECT_EQ(runTask(swap.getAmountInRate("5000", m.a, m.b)), 0.0); // more than the pool holds
    // One line for each of the four quotes above; the capture starts after the market is deployed.
    EXPECT_EQ(log.lines().filter("Error Get Rate == ").size(), 4) << log.joined().toStdString();

    // A fresh address has no contract, so the call yields no amounts to decode. It follows the log
    // count so that its own failure is not included.
    SettingFor noRouter("routerContract", freshAddress());
    EXPECT_EQ(runTask(SwapService(clientOf(chain), 9898).getAmountOutRate("1", m.a, m.b)), 0.0);
}

TEST(SwapFake, CreatingMakesNoRequestAndQuotesAskTheRouter)
{
    RpcFake fake;
    const QString routerAddress = "0x7777777777777777777777777777777777777777";
    const QString from = "0x1111111111111111111111111111111111111111";
    const QString to = "0x2222222222222222222222222222222222222222";
    SettingFor router("routerContract", routerAddress);
    const SwapService swap(eth::JsonRpcClient(QUrl(fake.url())), 9898);
    EXPECT_EQ(swap.routerAddress()->toHex(), routerAddress);
    // Checked before the first quote, while any recorded request could only come from construction
    // or from reading the router address.
    EXPECT_TRUE(fake.requests().isEmpty());

    // One reply serves both quotes: the output quote reads the last amount, 1.25, and the input
    // quote reads the first, 0.5.
    fake.on("eth_call", Reply::result(encodedAmounts({BigInt("500000000000000000"), BigInt("1250000000000000000")})));
    EXPECT_DOUBLE_EQ(runTask(swap.getAmountOutRate("0.5", from, to)), 1.25);
    // The text has 19 decimals and a coin has 18, so the final 9 is cut off, not rounded up: the
    // request carries 123456789012345678.
    EXPECT_DOUBLE_EQ(runTask(swap.getAmountInRate("0.1234567890123456789", from, to)), 0.5);
    // Stops the test here if a request is missing, since the loop indexes both.
    ASSERT_EQ(fake.count("eth_call"), 2);
    const QList<std::pair<QString, BigInt>> asked = {{"getAmountsOut", BigInt("500000000000000000")},
                                                     {"getAmountsIn", BigInt("123456789012345678")}};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject call = fake.requests().at(i).params.at(0).toObject();
        EXPECT_EQ(call.value("to").toString(), routerAddress);
        const ethabi::Function &fn = Swap::abi()->function(asked[i].first);
        // Decoding the sent data checks the amount in base units and the path order together.
        EXPECT_EQ(fn.decodeCall(eth::fromHex(call.value("data").toString())),
                  (ethabi::Value::List{asked[i].second, ethabi::Value::List{from, to}}));
    }
}

TEST(SwapFake, EveryFailureIsZeroAndLogged)
{
    const QString a = "0x1111111111111111111111111111111111111111";
    const QString b = "0x2222222222222222222222222222222222222222";
    struct Case
    {
        const char *name;
        QString router, amount, from;
        Reply reply;
    };
    // The first three cases carry a usable reply, so their zero must come from the bad input. In
    // the last, a path of two tokens gets only one amount back.
    const QList<Case> cases = {
        {"amount", freshAddress(), "abc", a, Reply::result(encodedAmounts({1, 2}))},
        {"address", freshAddress(), "1", "0x12", Reply::result(encodedAmounts({1, 2}))},
        {"router setting", "not an address", "1", a, Reply::result(encodedAmounts({1, 2}))},
        {"revert", freshAddress(), "1", a, Reply::nodeError(-32000, "execution reverted")},
        {"no answer", freshAddress(), "1", a, Reply::silent()},
        {"short list", freshAddress(), "1", a, Reply::result(encodedAmounts({1}))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A silent node gives no reply to end the wait, so this is in place before the quote
        // starts.
        const fake_chain::ShortTimeout shortTimeout(c.reply);
        RpcFake fake;
        fake.on("eth_call", c.reply);
        SettingFor router("routerContract", c.router);
        const SwapService swap(eth::JsonRpcClient(QUrl(fake.url())), 9898);
        LogCapture log;
        EXPECT_EQ(runTask(swap.getAmountOutRate(c.amount, c.from, b)), 0.0);
        // Exactly one line: a failure must be neither silent nor reported twice. It also guards
        // the at(0) below.
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().at(0).startsWith("Error Get Rate == ")) << log.joined().toStdString();
    }
}

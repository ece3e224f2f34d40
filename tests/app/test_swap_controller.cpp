// The swap tab's state, step by step, over a scripted exchange: start-up,
// pay-side and receive-side edits with their quotes and bounds, the
// no-liquidity threshold, MAX, wrap mode, stale quotes, a wallet change,
// and what "Swap" sends (approval first when the allowance is short).
#include "SwapFixture.h"

#include "app/flows/ReadWait.h"
#include "app/modules/convert/bridge/BridgeController.h"
#include "app/modules/convert/stake/StakeController.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "ui/toast/BrevaneToast.h"

#include <QLabel>

using app_test::flush;
using app_test::spinUntil;
using swap_test::kBrvn;
using swap_test::kWbrv;
using swap_test::ScriptedSwap;
using swap_test::swapUnits;

namespace {

class SwapControllerTest : public swap_test::SwapTest
{
protected:
    void SetUp() override
    {
        wallet = addWallet(QStringLiteral("Main"));
        openConvert(wallet);
    }
    Wallet wallet;
};

TEST_F(SwapControllerTest, StartsWithTheCoinAgainstTheFirstToken)
{
    SwapController *c = swap();
    ASSERT_TRUE(c->payAsset() && c->receiveAsset());
    EXPECT_EQ(c->payAsset()->ticker, "BRV");
    EXPECT_EQ(c->payAsset()->contract, kWbrv); // the coin's router address is the wrapped coin's
    EXPECT_FALSE(c->payAsset()->isToken);
    EXPECT_EQ(c->receiveAsset()->ticker, "BRVN");
    EXPECT_EQ(c->receiveAsset()->contract, kBrvn);
    EXPECT_EQ(c->payText(), "");
    EXPECT_EQ(c->receiveText(), "");
    EXPECT_EQ(c->buttonText(), "Swap");
    EXPECT_FALSE(c->canSwap());
    EXPECT_EQ(c->editMode(), 0);
    EXPECT_EQ(c->convertController()->wallet()->id, wallet.id);
}

TEST_F(SwapControllerTest, PaySideEditsAndTheirQuotes)
{
    struct Case
    {
        const char *name;
        const char *balance;
        const char *typed;
        std::optional<BigInt> quote; // none: no quote is asked
        bool asked;
        const char *button;
        bool canSwap;
        const char *receive;
        const char *limit;
        double rate;
    };
    const QList<Case> cases = {
        {"balance short: no quote", "0.5", "1", std::nullopt, false, "Insufficient BRV balance", false, "", "0.0000", 0},
        {"quote of 25", "100", "10", swapUnits("25"), true, "Swap", true, "25.0000", "24.8750", 2.5},
        // The estimate is rounded down as the minimum is: never above the quote, never 0.
        {"estimate below 0.0001", "100", "0.0009", swapUnits("0.0000508"), true, "Swap", true, "0.00005", "0.00005",
         0.0000508 / 0.0009},
        {"estimate rounded down", "100", "10", swapUnits("24.99999"), true, "Swap", true, "24.9999", "24.8749", 2.499999},
        {"below the threshold", "100", "10", swapUnits("0.0000000005"), true, "Insufficient liquidity for this trade.",
         false, "0.0000000005", "0.0000000004", 0.00000000005},
        {"no answer", "100", "10", std::nullopt, true, "Insufficient liquidity for this trade.", false, "0.0000", "0.0000",
         0},
        {"just above it", "100", "10", swapUnits("0.000000002"), true, "Swap", true, "0.000000002", "0.000000001",
         0.0000000002},
        {"balance equal to the amount", "10", "10", swapUnits("1"), true, "Swap", true, "1.0000", "0.9950", 0.1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        SwapController *c = swap();
        setBalance(wallet, "BRV", k.balance);
        c->setNormal();
        c->onPayTextChange(k.typed);
        EXPECT_EQ(c->editMode(), 1);
        EXPECT_EQ(c->payTimer().isActive(), k.asked);
        if (k.asked)
            quoteAnswered(0, k.quote);
        EXPECT_EQ(c->buttonText(), k.button);
        EXPECT_EQ(c->canSwap(), k.canSwap);
        EXPECT_EQ(c->receiveText(), k.receive);
        EXPECT_EQ(c->limitText(), k.limit);
        EXPECT_DOUBLE_EQ(c->rate(), k.rate);
        EXPECT_FALSE(c->isQuoting());
    }
    // Asked once per quoted case, for the pay text of that moment and the pair's contracts.
    ASSERT_EQ(scripted->quotes.size(), 7);
    EXPECT_TRUE(scripted->quotes.at(0).out);
    EXPECT_EQ(scripted->quotes.at(0).amount, "10");
    EXPECT_EQ(scripted->quotes.at(0).from, kWbrv);
    EXPECT_EQ(scripted->quotes.at(0).to, kBrvn);
}

TEST_F(SwapControllerTest, ReceiveSideComparesTheBalanceWithTheMaximumPay)
{
    struct Case
    {
        const char *balance;
        const char *button;
        bool canSwap;
    };
    // Quote 10, maximum pay 10.05: what the coin is sent as.
    for (const Case &k : QList<Case>{{"9.99", "Insufficient BRV balance", false},
                                     {"10.02", "Insufficient BRV balance", false},
                                     {"10.05", "Swap", true}}) {
        SCOPED_TRACE(k.balance);
        SwapController *c = swap();
        setBalance(wallet, "BRV", k.balance);
        c->setNormal();
        c->onReceiveTextChange("25");
        EXPECT_EQ(c->editMode(), 2);
        quoteAnswered(1, swapUnits("10"));
        EXPECT_EQ(c->payText(), "10.0000");
        EXPECT_EQ(c->limitText(), "10.0500"); // maximum pay
        EXPECT_DOUBLE_EQ(c->rate(), 2.5);
        EXPECT_EQ(c->buttonText(), k.button);
        EXPECT_EQ(c->canSwap(), k.canSwap);
    }
    EXPECT_FALSE(scripted->quotes.last().out);
    EXPECT_EQ(scripted->quotes.last().amount, "25");

    // The pay estimate is what will be paid at least: rounded up, never down.
    swap()->onReceiveTextChange("25");
    quoteAnswered(1, swapUnits("10.00001"));
    EXPECT_EQ(swap()->payText(), "10.0001");

    // A quote of 0: no liquidity, and no rate line.
    swap()->onReceiveTextChange("25");
    quoteAnswered(1, BigInt(0));
    EXPECT_EQ(swap()->buttonText(), "Insufficient liquidity for this trade.");
    EXPECT_EQ(swap()->rate(), 0);
}

TEST_F(SwapControllerTest, AQuoteForAnEarlierEditSideOrPairIsDropped)
{
    SwapController *c = swap();
    setBalance(wallet, "BRV", "100");
    c->onPayTextChange("10");
    c->payTimer().fireNow();
    ASSERT_TRUE(spinUntil([this] { return scripted->quotes.size() == 1; }));
    c->onPayTextChange("20"); // a later edit while the first quote runs
    scripted->answer(0, swapUnits("25"));
    flush();
    EXPECT_EQ(c->receiveText(), "");
    EXPECT_FALSE(c->canSwap());
    quoteAnswered(0, swapUnits("50"));
    EXPECT_EQ(c->receiveText(), "50.0000");

    // Another side edited while a pay quote runs.
    c->onPayTextChange("30");
    c->payTimer().fireNow();
    ASSERT_TRUE(spinUntil([this] { return scripted->quotes.size() == 3; }));
    c->onReceiveTextChange("7");
    scripted->answer(2, swapUnits("75"));
    flush();
    EXPECT_EQ(c->receiveText(), "7");

    // The sides exchanged while a quote runs.
    c->receiveTimer().fireNow();
    ASSERT_TRUE(spinUntil([this] { return scripted->quotes.size() == 4; }));
    c->onChangeBetween();
    scripted->answer(3, swapUnits("3"));
    flush();
    EXPECT_EQ(c->payText(), "");
    EXPECT_EQ(c->payAsset()->ticker, "BRVN");
    EXPECT_EQ(c->limitText(), "0.0000");
}

TEST_F(SwapControllerTest, BoundsGoOutInExactUnitsAndAreShownTowardTheUser)
{
    setBalance(wallet, "BRV", "100");
    struct Case
    {
        int side; // 0: pay edited (minimum receive), 1: receive edited (maximum pay)
        const char *quote;
        const char *shown;
        const char *sentUnits;
    };
    const QList<Case> cases = {
        {0, "0.00123", "0.0012", "1223850000000000"}, {1, "0.00123", "0.0013", "1236150000000000"},
        {0, "0.00019", "0.0001", "189050000000000"},  {1, "0.00019", "0.0002", "190950000000000"},
        {0, "0.00004", "0.00003", "39800000000000"},  {1, "0.00004", "0.00005", "40200000000000"},
        {0, "25", "24.8750", "24875000000000000000"}, {1, "25", "25.1250", "25125000000000000000"},
    };
    int sent = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.side << " " << k.quote);
        SwapController *c = swap();
        if (k.side == 0)
            c->onPayTextChange("0.001");
        else
            c->onReceiveTextChange("0.001");
        quoteAnswered(k.side, swapUnits(k.quote));
        EXPECT_EQ(c->limitText(), k.shown);
        EXPECT_EQ(c->limitUnits(), BigInt(k.sentUnits));
        ASSERT_TRUE(c->canSwap());
        receipts.insert(ScriptedSwap::hashOf(++sent), 1);
        swapWithPin();
        ASSERT_EQ(scripted->writes.size(), sent);
        // "op from first second to": the bound is the second amount of an
        // exact input and the first of an exact output.
        const QStringList fields = scripted->writes.last().split(' ');
        EXPECT_EQ(swapUnits(fields.at(k.side == 0 ? 3 : 2)), BigInt(k.sentUnits));
        window->overlay()->top()->close();
        flush();
    }

    // A quote of one unit leaves no minimum at all: nothing is sent.
    SwapController *c = swap();
    c->onPayTextChange("0.001");
    quoteAnswered(0, BigInt(1));
    EXPECT_EQ(c->limitUnits(), BigInt(0));
    EXPECT_FALSE(c->canSwap());
    async::startDetached(c->onSwap(), QStringLiteral("Swap"));
    flush();
    EXPECT_EQ(pinSheet(), nullptr);
    EXPECT_EQ(scripted->writes.size(), sent);
}

TEST_F(SwapControllerTest, AnEditCancelsBothWaitsAndDisablesSwapUntilItsOwnQuote)
{
    setBalance(wallet, "BRV", "1000");
    SwapController *c = swap();
    // Pay "30", then receive "7" within the second: only the receive side is quoted.
    c->onPayTextChange("30");
    c->onReceiveTextChange("7");
    EXPECT_FALSE(c->payTimer().isActive());
    c->payTimer().fireNow(); // cancelled: asks nothing
    flush();
    EXPECT_TRUE(scripted->quotes.isEmpty());
    quoteAnswered(1, swapUnits("3"));
    ASSERT_EQ(scripted->quotes.size(), 1);
    EXPECT_FALSE(scripted->quotes.at(0).out);
    EXPECT_EQ(scripted->quotes.at(0).amount, "7");
    EXPECT_EQ(c->editMode(), 2);
    EXPECT_EQ(c->limitText(), "3.0150"); // a maximum pay
    receipts.insert(ScriptedSwap::hashOf(1), 1);
    swapWithPin();
    EXPECT_EQ(scripted->writes, QStringList{"swapCoinToEToken " + kWbrv + " 3.015000000000000000 7 " + kBrvn});
    window->overlay()->top()->close();
    flush();

    // After a quote, an edit leaves no bound behind and "Swap" waits for the new quote.
    c->onPayTextChange("10");
    quoteAnswered(0, swapUnits("25"));
    ASSERT_TRUE(c->canSwap());
    c->onPayTextChange("100");
    EXPECT_FALSE(c->canSwap());
    EXPECT_EQ(c->limitUnits(), BigInt(0));
    EXPECT_EQ(c->limitText(), "0.0000"); // the placeholder while the quote is on its way
    EXPECT_TRUE(c->isQuoting());
    async::startDetached(c->onSwap(), QStringLiteral("Swap"));
    flush();
    EXPECT_EQ(pinSheet(), nullptr);
    quoteAnswered(0, swapUnits("240"));
    EXPECT_TRUE(c->canSwap());
    EXPECT_EQ(c->limitText(), "238.8000");
}

TEST_F(SwapControllerTest, AQuoteLandingWhileThePinIsAskedStopsTheSwap)
{
    setBalance(wallet, "BRV", "1000");
    struct Case
    {
        const char *name;
        std::optional<BigInt> quote;
    };
    for (const Case &k : QList<Case>{{"a failed quote", std::nullopt}, {"a new bound", swapUnits("48")}}) {
        SCOPED_TRACE(k.name);
        SwapController *c = swap();
        c->onPayTextChange("10");
        quoteAnswered(0, swapUnits("25"));
        ASSERT_TRUE(c->canSwap());
        c->setSwapContext(window.get());
        async::startDetached(c->onSwap(), QStringLiteral("Swap"));
        ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
        // The form changes under the PIN sheet.
        c->onPayTextChange("20");
        quoteAnswered(0, k.quote);
        const QPointer<ui::ToastWidget> before = BrevaneToast::current(); // null once replaced
        for (QChar digit : swap_test::kPin)
            pinSheet()->typeDigit(QString(digit));
        ASSERT_TRUE(spinUntil([&before] { return BrevaneToast::current() && !before; }));
        EXPECT_EQ(BrevaneToast::current()->message(), SwapController::kTradeChanged);
        flush();
        EXPECT_TRUE(scripted->writes.isEmpty());
        EXPECT_EQ(c->payText(), "20"); // the form stays as it is
    }
}

TEST_F(SwapControllerTest, MaxLeavesATenThousandthOfATokenAndTheCoinsFee)
{
    SwapController *c = swap();
    c->onSelectAsset(0, asset("BRVN"));
    c->onSelectAsset(1, asset("BRV"));
    setBalance(wallet, "BRVN", "12.34567");
    c->onMaxTap();
    EXPECT_EQ(c->payText(), "12.3456");
    EXPECT_TRUE(c->payTimer().isActive());
    setBalance(wallet, "BRVN", "0.00005");
    c->onMaxTap();
    EXPECT_EQ(c->payText(), "0.0000"); // the field keeps it: setNormal(isZero: true)
    EXPECT_EQ(c->editMode(), 0);
    EXPECT_FALSE(c->canSwap());
    EXPECT_FALSE(c->payTimer().isActive());

    // The coin leaves the most the swap's network fee may take, rounded down.
    c->onChangeBetween();
    ASSERT_EQ(c->payAsset()->ticker, "BRV");
    struct Case
    {
        const char *balance;
        std::optional<BigInt> fee;
        const char *max; // "" when MAX fills nothing
    };
    for (const Case &k : QList<Case>{{"12.34567", swapUnits("0.0021"), "12.3435"},
                                     {"0.001", swapUnits("0.0021"), "0.0000"},
                                     {"5", std::nullopt, ""},
                                     {"0", std::nullopt, "0.0000"},
                                     {"0.000000000000000001", std::nullopt, "0.0000"}}) {
        SCOPED_TRACE(k.balance);
        setBalance(wallet, "BRV", k.balance);
        c->setNormal();
        scripted->coinGas = k.fee ? std::optional<CoinSwapGas>(ScriptedSwap::gasOf(*k.fee)) : std::nullopt;
        c->onMaxTap();
        // Asked for half the balance: a swap that the pool can price; no
        // fee is asked for a swap of nothing.
        if (swapUnits(k.balance) > 1) {
            ASSERT_TRUE(spinUntil([&] { return !scripted->feeAskedFor.isEmpty(); }));
            EXPECT_EQ(scripted->feeAskedFor.takeLast(), swapUnits(k.balance) / 2);
        }
        flush();
        EXPECT_TRUE(scripted->feeAskedFor.isEmpty());
        EXPECT_EQ(c->payText(), k.max);
        if (QString(k.max).isEmpty()) {
            ASSERT_NE(BrevaneToast::current(), nullptr);
            EXPECT_EQ(BrevaneToast::current()->message(), SwapController::kNoFeeEstimate);
        }
    }
    EXPECT_EQ(c->editMode(), 0); // "0.0000": reset, nothing quoted
}

TEST_F(SwapControllerTest, CoinMaxLandsAfterAnEditAndItsSwapPaysTheGasPriceOfItsFee)
{
    setBalance(wallet, "BRV", "12.34567");
    SwapController *c = swap();
    scripted->holdFees = true;
    const auto feeAnswered = [&](int i, std::optional<CoinSwapGas> gas) {
        ASSERT_TRUE(spinUntil([&] { return scripted->heldFees.size() > i; }));
        scripted->heldFees[i].resolve(std::move(gas));
        flush();
    };

    // MAX, then an edit and its quote while the fee is read: MAX still lands.
    c->onMaxTap();
    c->onPayTextChange("3");
    quoteAnswered(0, swapUnits("7"));
    ASSERT_EQ(c->receiveText(), "7.0000");
    feeAnswered(0, ScriptedSwap::gasOf(swapUnits("0.0021")));
    EXPECT_EQ(c->payText(), "12.3435");
    EXPECT_EQ(c->editMode(), 1);
    EXPECT_FALSE(c->canSwap()); // until MAX's own quote
    quoteAnswered(0, swapUnits("30"));
    ASSERT_TRUE(c->canSwap());
    receipts.insert(ScriptedSwap::hashOf(1), 1);
    swapWithPin();
    // Sent at the gas price the fee was read at, not the node's of the moment.
    EXPECT_EQ(scripted->writes,
              QStringList{"swapECoinToToken " + kWbrv + " 12.3435 29.850000000000000000 " + kBrvn + " at 1000"});
    window->overlay()->top()->close();
    flush();

    // Of two MAX taps the later one lands; an amount typed after it goes at the node's price.
    c->onMaxTap();
    c->onMaxTap();
    feeAnswered(2, ScriptedSwap::gasOf(swapUnits("0.0031")));
    EXPECT_EQ(c->payText(), "12.3425");
    feeAnswered(1, ScriptedSwap::gasOf(swapUnits("0.0021")));
    EXPECT_EQ(c->payText(), "12.3425");
    c->onPayTextChange("12.3");
    quoteAnswered(0, swapUnits("30"));
    receipts.insert(ScriptedSwap::hashOf(2), 1);
    swapWithPin();
    EXPECT_EQ(scripted->writes.last(), "swapECoinToToken " + kWbrv + " 12.3 29.850000000000000000 " + kBrvn);
    window->overlay()->top()->close();
    flush();

    // The pair changed while the fee was read: MAX says why it was not applied.
    c->onMaxTap();
    c->onSelectAsset(1, asset("WBRV"));
    feeAnswered(3, ScriptedSwap::gasOf(swapUnits("0.0021")));
    ASSERT_NE(BrevaneToast::current(), nullptr);
    EXPECT_EQ(BrevaneToast::current()->message(), SwapController::kMaxAssetsChanged);
    EXPECT_EQ(c->payText(), "");

    // The wrap of the coin's MAX goes at its fee's gas price too.
    c->onMaxTap();
    feeAnswered(4, ScriptedSwap::gasOf(swapUnits("0.0011")));
    EXPECT_EQ(c->payText(), "12.3445");
    receipts.insert(ScriptedSwap::hashOf(3), 1);
    swapWithPin();
    EXPECT_EQ(scripted->writes.last(), "wrap 12.3445 " + kWbrv + " at 1000");
}

TEST_F(SwapControllerTest, APoolThatMovedBeyondTheBoundKeepsTheFormAndQuotesAgain)
{
    setBalance(wallet, "BRV", "100");
    struct Case
    {
        int side;
        const char *typed;
        const char *quote, *movedQuote;
        const char *kept;     // the edited side's text
        const char *estimate; // the other side's after the new quote
        const char *bound;
    };
    for (const Case &k :
         QList<Case>{{0, "10", "25", "24", "10", "24.0000", "23.8800"}, {1, "25", "10", "11", "25", "11.0000", "11.0550"}}) {
        SCOPED_TRACE(k.side);
        SwapController *c = swap();
        c->setNormal();
        if (k.side == 0)
            c->onPayTextChange(k.typed);
        else
            c->onReceiveTextChange(k.typed);
        quoteAnswered(k.side, swapUnits(k.quote));
        // The node refused the swap for its bound: nothing was sent.
        scripted->answers = {SwapOperations::kPriceMoved};
        const qsizetype asked = scripted->quotes.size();
        // The form stays; a new quote is asked at once, and "Swap" waits for it.
        swapWithPinUntilRequoted();
        ASSERT_NE(BrevaneToast::current(), nullptr);
        EXPECT_EQ(BrevaneToast::current()->message(), SwapController::kPriceMoved);
        EXPECT_EQ(k.side == 0 ? c->payText() : c->receiveText(), k.kept);
        // The old quote's estimate and bound are gone while the new one is read.
        EXPECT_EQ(k.side == 0 ? c->receiveText() : c->payText(), "");
        EXPECT_EQ(c->limitUnits(), BigInt(0));
        EXPECT_EQ(c->quoteNote(), SwapController::quoteLabel().note);
        EXPECT_EQ(c->editMode(), k.side + 1);
        EXPECT_FALSE(c->isBusy());
        EXPECT_FALSE(c->canSwap());
        EXPECT_TRUE(c->isQuoting());
        EXPECT_EQ(scripted->quotes.last().amount, k.typed);
        scripted->answer(int(asked), swapUnits(k.movedQuote));
        ASSERT_TRUE(spinUntil([c] { return !c->isQuoting(); }));
        EXPECT_EQ(k.side == 0 ? c->receiveText() : c->payText(), k.estimate);
        EXPECT_EQ(c->limitText(), k.bound);
        EXPECT_TRUE(c->canSwap());
        EXPECT_EQ(window->overlay()->top(), nullptr) << "the loading dialog closed, no outcome dialog";
    }
}

// A quote that could not be read (a rate limit) is no quote: no estimate,
// no bound, not "no liquidity"; it says why, and "Read again" asks it at once.
TEST_F(SwapControllerTest, AQuoteNotReadSaysWhyAndIsReadAgainOnRequest)
{
    setBalance(wallet, "BRV", "100");
    SwapController *c = swap();
    c->onPayTextChange("10");
    quoteAnswered(0, swapUnits("25"));
    ASSERT_TRUE(c->canSwap());
    scripted->answers = {SwapOperations::kPriceMoved};
    qsizetype asked = scripted->quotes.size();
    swapWithPinUntilRequoted();
    const QString why = QStringLiteral("The node kept asking to wait (HTTP error 429 (Too Many Requests))");
    scripted->fail(int(asked), why);
    ASSERT_TRUE(spinUntil([c] { return !c->isQuoting(); }));
    EXPECT_EQ(c->quoteFailure(), flows::ReadWait::failureText(SwapController::quoteLabel().what, why));
    EXPECT_EQ(c->quoteNote(), "");
    EXPECT_EQ(c->receiveText(), "") << "not the estimate of the quote before";
    EXPECT_EQ(c->limitUnits(), BigInt(0));
    EXPECT_EQ(c->buttonText(), swap_rules::kSwap) << "not a pool without liquidity";
    EXPECT_FALSE(c->canSwap());

    asked = scripted->quotes.size();
    c->readQuoteAgain();
    EXPECT_EQ(c->quoteFailure(), "");
    EXPECT_EQ(c->quoteNote(), SwapController::quoteLabel().note);
    ASSERT_TRUE(spinUntil([&] { return scripted->quotes.size() == asked + 1; })) << "asked at once";
    EXPECT_EQ(scripted->quotes.last().amount, "10");
    scripted->answer(int(asked), swapUnits("24"));
    ASSERT_TRUE(spinUntil([c] { return c->canSwap(); }));
    EXPECT_EQ(c->receiveText(), "24.0000");
    EXPECT_EQ(c->limitText(), "23.8800");
}

TEST_F(SwapControllerTest, WrapModeIsOneToOneAndChecksWhatItSends)
{
    SwapController *c = swap();
    c->onSelectAsset(1, asset("WBRV"));
    EXPECT_TRUE(c->isWrap());
    EXPECT_EQ(c->buttonText(), "Wrap");
    setBalance(wallet, "BRV", "5");
    c->onPayTextChange("1.23456");
    EXPECT_EQ(c->receiveText(), "1.2345"); // never more than is wrapped
    EXPECT_EQ(c->buttonText(), "Wrap");
    EXPECT_TRUE(c->canSwap());
    EXPECT_FALSE(c->payTimer().isActive());

    // Typed on the receive side, one to one exactly: what is wrapped is what is received.
    c->onReceiveTextChange("1.23456");
    EXPECT_EQ(c->payText(), "1.23456");
    EXPECT_TRUE(c->canSwap());
    receipts.insert(ScriptedSwap::hashOf(1), 1);
    swapWithPin();
    EXPECT_EQ(scripted->writes, QStringList{"wrap 1.23456 " + kWbrv});
    window->overlay()->top()->close();
    flush();
    setBalance(wallet, "BRV", "2.12345");
    c->onReceiveTextChange("2.123451");
    EXPECT_EQ(c->buttonText(), "Insufficient BRV balance");
    EXPECT_FALSE(c->canSwap());

    c->onChangeBetween();
    EXPECT_EQ(c->payAsset()->ticker, "WBRV");
    EXPECT_EQ(c->buttonText(), "Unwrap");
    EXPECT_EQ(c->payText(), "");
    EXPECT_TRUE(scripted->quotes.isEmpty());
}

TEST_F(SwapControllerTest, WalletChangeShowsOnlyTheNewWalletsBalances)
{
    const Wallet other = addWallet(QStringLiteral("Other"));
    setBalance(wallet, "BRV", "5");
    setBalance(wallet, "BRVN", "7");
    setBalance(other, "BRVN", "3");
    SwapController *c = swap();
    ASSERT_TRUE(spinUntil([c] { return c->payAsset()->balance == "5"; }));
    EXPECT_EQ(c->receiveAsset()->balance, "7"); // the other wallet's row never shows

    QStringList told;
    // Ends the connections with the test: the fixture's teardown still runs the event loop.
    QObject watcher;
    QObject::connect(c, &SwapController::walletChanged, &watcher, [&] { told << "swap"; });
    auto &registry = ControllerRegistry::instance();
    QObject::connect(registry.find<BridgeController>(), &BridgeController::walletChanged, &watcher,
                     [&] { told << "bridge"; });
    QObject::connect(registry.find<StakeController>(), &StakeController::walletChanged, &watcher, [&] { told << "stake"; });
    async::startDetached(convert()->selectWallet(), "picker");
    ASSERT_TRUE(spinUntil([this] { return convert()->walletPicker() != nullptr; }));
    EXPECT_EQ(convert()->walletSelection(), (QList<bool>{true, false}));
    convert()->onTapWallet(1);
    convert()->onSelectPicked();
    EXPECT_EQ(told, (QStringList{"swap", "bridge", "stake"}));
    ASSERT_TRUE(spinUntil([c] { return c->receiveAsset()->balance == "3"; }));
    // No coin row for the new wallet: not the old 5, and not read (never a 0 too small to pay).
    EXPECT_FALSE(c->payAsset()->balanceRead);
    c->onPayTextChange("1");
    EXPECT_EQ(c->buttonText(), "The BRV balance is not read yet");

    // "Select" on the wallet in use tells the tabs all the same.
    told.clear();
    async::startDetached(convert()->selectWallet(), "picker");
    ASSERT_TRUE(spinUntil([this] { return convert()->walletPicker() != nullptr; }));
    convert()->onSelectPicked();
    EXPECT_EQ(told, (QStringList{"swap", "bridge", "stake"}));
}

TEST_F(SwapControllerTest, EachTradeSendsItsOperationWithTheExactBound)
{
    setBalance(wallet, "BRV", "100");
    setBalance(wallet, "BRVN", "100");
    setBalance(wallet, "WBRV", "100");
    scripted->allowance = swapUnits("1000000");
    struct Case
    {
        const char *pay, *receive;
        int side;
        const char *typed;
        BigInt quote;
        QString sent;
    };
    const QList<Case> cases = {
        {"BRV", "BRVN", 0, "10", swapUnits("25"), "swapECoinToToken " + kWbrv + " 10 24.875000000000000000 " + kBrvn},
        {"BRV", "BRVN", 1, "25", swapUnits("10"), "swapCoinToEToken " + kWbrv + " 10.050000000000000000 25 " + kBrvn},
        {"BRVN", "BRV", 0, "2.5", swapUnits("0.1234567"),
         "swapETokenToCoin " + kBrvn + " 2.5 0.122839416500000000 " + kWbrv},
        {"BRVN", "BRV", 1, "0.5", swapUnits("10"), "swapTokenToECoin " + kBrvn + " 10.050000000000000000 0.5 " + kWbrv},
        {"BRVN", "WBRV", 0, "1.000000000000000001", swapUnits("0.05"),
         "swapETokenToToken " + kBrvn + " 1.000000000000000001 0.049750000000000000 " + kWbrv},
        {"WBRV", "BRVN", 1, "40", swapUnits("2"), "swapTokenToEToken " + kWbrv + " 2.010000000000000000 40 " + kBrvn},
    };
    int sent = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.sent.toStdString());
        SwapController *c = swap();
        c->onSelectAsset(0, asset(k.pay));
        c->onSelectAsset(1, asset(k.receive));
        if (k.side == 0)
            c->onPayTextChange(k.typed);
        else
            c->onReceiveTextChange(k.typed);
        quoteAnswered(k.side, k.quote);
        ASSERT_TRUE(c->canSwap());
        receipts.insert(ScriptedSwap::hashOf(++sent), 1);
        swapWithPin();
        ASSERT_EQ(scripted->writes.size(), sent);
        EXPECT_EQ(scripted->writes.last(), k.sent);
        EXPECT_EQ(topDialogTitle(), "Swap Successful");
        window->overlay()->top()->close();
        flush();
        EXPECT_EQ(c->payText(), ""); // the form is empty again
    }
}

TEST_F(SwapControllerTest, AShortAllowanceIsApprovedAndAwaitedBeforeTheSwap)
{
    setBalance(wallet, "BRVN", "100");
    SwapController *c = swap();
    c->onSelectAsset(0, asset("BRVN"));
    c->onSelectAsset(1, asset("BRV"));

    struct Case
    {
        const char *name;
        std::variant<BigInt, QString> allowance;
        int approvalReceipt; // 0: no approval expected
        QStringList writes;
        QString toast; // error toast, "" for the success dialog
    };
    const QString approve = "approve " + kBrvn;
    const QString swapLine = "swapETokenToCoin " + kBrvn + " 2 0.995000000000000000 " + kWbrv;
    const QList<Case> cases = {
        {"enough", swapUnits("2"), 0, {swapLine}, ""},
        {"short", swapUnits("1.999999999999999999"), 1, {approve, swapLine}, ""},
        {"approval failed", BigInt(0), 2, {approve}, "Approval Unsuccessful"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        scripted->writes.clear();
        receipts.clear();
        scripted->allowance = k.allowance;
        receipts.insert(ScriptedSwap::hashOf(1), k.approvalReceipt ? k.approvalReceipt : 1);
        receipts.insert(ScriptedSwap::hashOf(2), 1);
        c->onPayTextChange("2");
        quoteAnswered(0, swapUnits("1"));
        swapWithPin();
        EXPECT_EQ(scripted->writes, k.writes);
        if (k.toast.isEmpty()) {
            EXPECT_EQ(topDialogTitle(), "Swap Successful");
            window->overlay()->top()->close();
        } else {
            ASSERT_NE(BrevaneToast::current(), nullptr);
            EXPECT_EQ(BrevaneToast::current()->message(), k.toast);
        }
        flush();
    }
}

// An allowance that could not be read is not none: no approval is asked
// for, the user is told which value and why, and the form stays with a new
// quote, as when nothing was sent for any other reason.
TEST_F(SwapControllerTest, AnAllowanceNotReadAsksForNoApprovalAndKeepsTheForm)
{
    setBalance(wallet, "BRVN", "100");
    SwapController *c = swap();
    c->onSelectAsset(0, asset("BRVN"));
    c->onSelectAsset(1, asset("BRV"));
    scripted->allowance = QString("no contract");
    c->onPayTextChange("2");
    quoteAnswered(0, swapUnits("1"));
    swapWithPinUntilRequoted();
    ASSERT_NE(BrevaneToast::current(), nullptr);
    EXPECT_EQ(BrevaneToast::current()->message(), QStringLiteral("The allowance of BRVN could not be read. No contract."));
    EXPECT_TRUE(scripted->writes.isEmpty());
    EXPECT_EQ(c->payText(), "2");
    EXPECT_FALSE(c->isBusy());
    flush();
    EXPECT_EQ(window->overlay()->top(), nullptr);
}

TEST_F(SwapControllerTest, AFailedReceiptSaysSwapUnsuccessful)
{
    setBalance(wallet, "BRV", "100");
    SwapController *c = swap();
    c->onPayTextChange("1");
    quoteAnswered(0, swapUnits("2"));
    receipts.insert(ScriptedSwap::hashOf(1), 2);
    swapWithPin();
    EXPECT_EQ(topDialogTitle(), "");
    ASSERT_NE(BrevaneToast::current(), nullptr);
    EXPECT_EQ(BrevaneToast::current()->message(), "Swap Unsuccessful");
    EXPECT_EQ(c->payText(), "");
    EXPECT_EQ(c->editMode(), 0);
}

} // namespace

namespace {

// Renders of the tab for a person to look at (build/renders/swap_*.png).
TEST_F(SwapControllerTest, Renders)
{
    setBalance(wallet, "BRV", "12.5");
    setBalance(wallet, "BRVN", "500");
    SwapController *c = swap();
    QWidget *page = nav().currentPage();
    // A render right after a quote shows the details' values whole (one
    // taken before the layout pass showed "29.539(").
    auto *limit = page->findChild<QLabel *>("limitValue");
    // While the quote is on its way the bound is the "0.0000" placeholder.
    c->onPayTextChange("2");
    flush();
    app_test::saveRender(*page, "swap_quote_pending");
    EXPECT_TRUE(page->findChild<QWidget *>("limitPending")->isVisibleTo(page));
    EXPECT_FALSE(limit->isVisibleTo(page));
    for (const char *quote : {"39.6", "12345678.9"}) {
        c->onPayTextChange("2");
        quoteAnswered(0, swapUnits(quote));
        app_test::saveRender(*page, "swap_pay_edit");
        EXPECT_TRUE(limit->isVisibleTo(page));
        EXPECT_GE(limit->width(), limit->sizeHint().width()) << quote;
    }
    c->onPayTextChange("2");
    quoteAnswered(0, swapUnits("39.6"));
    flush();
    app_test::saveRender(*page, "swap_pay_edit");
    EXPECT_EQ(page->findChild<QLabel *>("payLabel")->text(), " Pay");
    EXPECT_EQ(page->findChild<QLabel *>("receiveLabel")->text(), "Estimate Receive");
    EXPECT_EQ(page->findChild<QLabel *>("limitLabel")->text(), "Minimum Receive");
    EXPECT_EQ(page->findChild<QLabel *>("rateValue")->text(), "1 BRV ≈ 19.8000 BRVN");

    c->onReceiveTextChange("100");
    quoteAnswered(1, swapUnits("5.1"));
    flush();
    app_test::saveRender(*page, "swap_receive_edit");
    EXPECT_EQ(page->findChild<QLabel *>("payLabel")->text(), "Estimate Pay");
    EXPECT_EQ(page->findChild<QLabel *>("limitLabel")->text(), "Maximum Pay");
    EXPECT_EQ(page->findChild<QLabel *>("limitValue")->text(), "5.1255");

    c->onSelectAsset(1, asset("WBRV"));
    c->onPayTextChange("1.5");
    flush();
    app_test::saveRender(*page, "swap_wrap");
    EXPECT_FALSE(page->findChild<QLabel *>("rateValue")->isVisibleTo(page));
    EXPECT_FALSE(page->findChild<QLabel *>("limitValue")->isVisibleTo(page));
    EXPECT_TRUE(page->findChild<QLabel *>("slippageValue")->isVisibleTo(page));

    c->onSelectAsset(1, asset("BRVN"));
    c->selectAsset(0);
    ASSERT_TRUE(spinUntil([c] { return c->assetPicker() != nullptr; }));
    flush();
    app_test::saveRender(*window, "swap_asset_picker");
    EXPECT_NE(inTopLayer<QWidget>("assetEntry_WBRV"), nullptr);
    EXPECT_EQ(inTopLayer<QWidget>("assetEntry_BRV"), nullptr);
    EXPECT_EQ(inTopLayer<QWidget>("assetEntry_BRVN"), nullptr);
    click(inTopLayer<QWidget>("assetEntry_WBRV"));
    flush();
    EXPECT_EQ(c->payAsset()->ticker, "WBRV");
    EXPECT_EQ(c->assetPicker(), nullptr);

    async::startDetached(convert()->selectWallet(), "picker");
    ASSERT_TRUE(spinUntil([this] { return convert()->walletPicker() != nullptr; }));
    flush();
    app_test::saveRender(*window, "convert_wallet_picker");
}

} // namespace

// Minting on ganache through the NFT screen's controller: a coin mint pays
// exactly the price shown (to the wei) and a changed price stops it; "Mint
// Success" comes with the receipt, and the header keeps its price and stock
// across the mint and reads the stock again then; a BRVN mint approves first
// and waits for the approval's receipt and pays the router's quote shown, an
// allowance equal to the quote still approves and only one above it skips, a
// quote that rose while the PIN was asked stops the BRVN mint with an error, a
// refused approval changes nothing, a failed quote is no price of 0; a mint
// that fails on chain leaves the pending list, is told and never called a
// success; one the node refuses leaves no pending entry behind.
#include "NftMintFixture.h"
#include "app/flows/WriteWait.h"
#include "core/settings/InstallSettings.h"
#include "support/LogCapture.h"
#include "support/LossyNode.h"

namespace test_nft_mint_chain {

using app_test::flush;
using app_test::spinUntil;
using send_test::units;

const BigInt kMaxUnits = (BigInt(1) << 256) - 1;

class NftMintChain : public nft_mint_test::NftMintTest
{
protected:
    // The hashes the pending-mint tracker took up, in order.
    QStringList tracked;
    void trackPending()
    {
        QObject::connect(nft(), &Controller::updated, nft(), [this] {
            const QString hash = nft()->pendingMintHash();
            if (!hash.isEmpty() && (tracked.isEmpty() || tracked.last() != hash))
                tracked.append(hash);
        });
    }
    // Runs `task` to its end unless a PIN sheet comes up first.
    bool endsWithoutPin(QCoro::Task<void> task)
    {
        auto done = std::make_shared<bool>(false);
        async::startDetached(
            [](QCoro::Task<void> t, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
                co_await std::move(t);
                *flag = true;
            }(std::move(task), done),
            QStringLiteral("Mint test"));
        spinUntil([&] { return *done || pinSheet() != nullptr; });
        return *done && pinSheet() == nullptr;
    }
};

TEST_F(NftMintChain, ACoinMintPaysExactlyThePriceShownAndGoesToThePendingMints)
{
    const BigInt price("2500000000000000001");
    net.nft().setMintPrice(price, units("40"));
    const send_test::TestWallet w = member("10");
    ASSERT_NE(openNft(w), nullptr);
    trackPending();
    NftMintDialog *dialog = openMint();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->rows().coinPrice, "2.500000000000000001") << "the price in units, not whole coins";
    EXPECT_TRUE(nft()->mintState().mintFee.gt(Big::zero()));
    EXPECT_TRUE(dialog->rows().canMint);
    EXPECT_TRUE(dialog->mintButton()->isEnabled());

    const BigInt walletBefore = net.chain().balance(w.row.walletAddress);
    const BigInt contractBefore = net.chain().balance(net.nft().nft());
    nft_mint_test::ToastLog toasts;
    withPin(nft()->mintNow());
    ASSERT_TRUE(spinUntil([&] { return toasts.messages.contains(QLatin1String("Mint Success")); }))
        << toasts.messages.join(" | ").toStdString();
    EXPECT_EQ(toasts.messages.first(), "Mint Success") << "told once mined (its wait said it was sent)";
    EXPECT_EQ(mintDialog(), nullptr) << "closed once the PIN was given";
    EXPECT_TRUE(nft()->mintState().isMintByBRV && nft()->mintState().mintFee == Big::zero()) << "its state reset";
    ASSERT_TRUE(spinUntil([&] { return !tracked.isEmpty() && pending().isEmpty() && !nft()->isTrackingMints(); }));

    // On chain: the contract got the price to the wei, the wallet paid it and the gas.
    const QJsonObject receipt = net.chain().receipt(tracked.first());
    ASSERT_EQ(receipt.value("status").toString(), "0x1");
    const BigInt gas = eth::fromQuantity(receipt.value("gasUsed").toString())
                       * eth::fromQuantity(receipt.value("effectiveGasPrice").toString());
    EXPECT_EQ(net.chain().balance(net.nft().nft()) - contractBefore, price);
    EXPECT_EQ(walletBefore - net.chain().balance(w.row.walletAddress), price + gas);
    EXPECT_EQ(nftsOf(w.row.walletAddress), 1);
    // Price and stock are read again after the attempt.
    EXPECT_TRUE(spinUntil([this] { return nft()->nftStock() == 95 && nft()->mintPrice() == Big("2.500000000000000001"); }));
}

TEST_F(NftMintChain, TheHeaderKeepsPriceAndStockAcrossAMintAndReadsTheStockAgainOnceItsReceiptIsIn)
{
    // The 30 s reload does not come in this test: only the receipt reads again.
    NftController::setDefaultTimings({std::chrono::minutes(10), std::chrono::minutes(10), std::chrono::milliseconds(50)});
    const send_test::TestWallet w = member("10");
    ASSERT_NE(openNft(w), nullptr);
    ASSERT_TRUE(spinUntil([this] { return nft()->nftStock() == 96 && nft()->mintPrice() == Big("2"); }));
    QStringList headers; // every header the screen was asked to draw
    // Ends the connection with the test: the fixture's teardown still runs the event loop.
    QObject watcher;
    QObject::connect(nft(), &Controller::updated, &watcher, [&headers, this] {
        const QString header = (nft()->mintPrice() ? nft()->mintPrice()->toString() : QStringLiteral("none")) + " / "
                               + (nft()->nftStock() ? QString::number(*nft()->nftStock()) : QStringLiteral("none"));
        if (headers.isEmpty() || headers.last() != header)
            headers.append(header);
    });
    ASSERT_NE(openMint(), nullptr);
    nft_mint_test::ToastLog toasts;
    withPin(nft()->mintNow());
    ASSERT_TRUE(spinUntil([&] { return toasts.messages.contains(QLatin1String("Mint Success")); }))
        << toasts.messages.join(" | ").toStdString();
    ASSERT_TRUE(spinUntil([this] { return nft()->nftStock() == 95; })) << "read again with the receipt";
    EXPECT_EQ(headers, (QStringList{"2 / 96", "2 / 95"})) << "never a 0 in between";
    EXPECT_TRUE(nft()->canMint());
}

TEST_F(NftMintChain, APriceChangedAfterItWasShownStopsTheMintWithAnError)
{
    const send_test::TestWallet w = member("10");
    ASSERT_NE(openNft(w), nullptr);
    ASSERT_NE(openMint(), nullptr);
    EXPECT_EQ(mintDialog()->rows().coinPrice, "2.000000000000000000");
    net.nft().setMintPrice(units("3"), units("40"));
    withPin(nft()->mintNow());
    ASSERT_TRUE(spinUntil([this] { return toast().startsWith("The mint price is now"); }));
    EXPECT_EQ(toast(), "The mint price is now 3 BRV, not the 2 BRV shown; nothing was sent.");
    EXPECT_EQ(nftsOf(w.row.walletAddress), 0);
    EXPECT_TRUE(pending().isEmpty()) << "nothing to follow";
    EXPECT_TRUE(spinUntil([this] { return nft()->mintPrice() == 3; })) << "price read again after the attempt";
}

TEST_F(NftMintChain, ABrvnMintApprovesFirstAndWaitsForTheApprovalsReceipt)
{
    const send_test::TestWallet w = member("1", "100");
    ASSERT_NE(openNft(w), nullptr);
    ASSERT_NE(openMint(), nullptr);
    ASSERT_TRUE(nft()->mintState().mintBRVNAmount);
    const Big quote = *nft()->mintState().mintBRVNAmount;
    EXPECT_TRUE(quote.gt(Big("40"))) << "2 WBRV out of a 20:1 pool, with its fee: " << quote.toString().toStdString();
    // One figure, rounded up once: the card reads what the rows and the mint confirm.
    EXPECT_EQ(quote.toStringAsFixed(4), quote.toStringAsFixed(18).left(quote.toStringAsFixed(4).size()));
    EXPECT_EQ(mintDialog()->rows().nodeTokenPrice, quote.toStringAsFixed(4));
    ASSERT_EQ(allowance(w.row.walletAddress), 0);

    // The approval is held pending: the payment waits for its receipt.
    net.chain().minerStop();
    withPin(nft()->getApprovalForMint(quote));
    testing_support::spinFor(500);
    EXPECT_TRUE(nft()->mintState().isMintByBRV) << "not before the receipt";
    EXPECT_TRUE(loadingOnTop());
    EXPECT_EQ(allowance(w.row.walletAddress), 0);
    net.chain().minerStart();
    ASSERT_TRUE(spinUntil([this] { return !nft()->mintState().isMintByBRV && !loadingOnTop(); }));
    EXPECT_EQ(allowance(w.row.walletAddress), kMaxUnits);
    const nft_mint_rules::Rows rows = mintDialog()->rows();
    EXPECT_EQ(rows.ticker, "BRVN");
    EXPECT_EQ(rows.balance, "100.000000000000000000");
    EXPECT_EQ(rows.plusQuote, nft()->mintState().mintBRVNAmount->toStringAsFixed(18));
    EXPECT_TRUE(rows.canMint);

    const BigInt brvnBefore = tokenBalance(brvn(), w.row.walletAddress);
    const BigInt coinBefore = net.chain().balance(net.nft().nft());
    const BigInt shown = quoteUnits();
    nft_mint_test::ToastLog toasts;
    withPin(nft()->mintNow());
    ASSERT_TRUE(spinUntil([&] { return toasts.messages.contains(QLatin1String("Mint Success")); }))
        << toasts.messages.join(" | ").toStdString();
    ASSERT_TRUE(spinUntil([&] { return nftsOf(w.row.walletAddress) == 1; }));
    // The router's quote, which the dialog showed rounded up to its fourth place.
    const BigInt paid = brvnBefore - tokenBalance(brvn(), w.row.walletAddress);
    EXPECT_LE(paid, shown);
    EXPECT_GT(paid, shown - units("0.0001"));
    EXPECT_EQ(net.chain().balance(net.nft().nft()), coinBefore) << "no coin sent with it";
}

TEST_F(NftMintChain, ABrvnQuoteThatRoseWhileThePinWasAskedStopsTheMint)
{
    const send_test::TestWallet w = member("1", "1000");
    ASSERT_NE(openNft(w), nullptr);
    ASSERT_NE(openMint(), nullptr);
    approveFromWallet(w, kMaxUnits);
    run(nft()->getApprovalForMint(nft()->mintState().mintBRVNAmount));
    ASSERT_FALSE(nft()->mintState().isMintByBRV);
    const BigInt shown = quoteUnits();
    ASSERT_GT(shown, 0);

    // BRVN put into the pool and synced while the PIN is asked: 2 WBRV now
    // cost more BRVN than was confirmed.
    const BigInt brvnBefore = tokenBalance(brvn(), w.row.walletAddress);
    withPin(nft()->mintNow(), [this] {
        fundToken(brvn(), net.pool(), units("100"), testing_support::LocalNetwork::kDeployerIndex);
        const QString sync = net.chain().sendTransaction(testing_support::LocalNetwork::kDeployerIndex, net.pool(), 0,
                                                         QByteArray::fromHex("fff6cae9"), 200000); // sync()
        ASSERT_EQ(net.chain().receipt(sync).value("status").toString(), "0x1");
    });
    ASSERT_TRUE(spinUntil([this] { return toast().startsWith("The mint price is now"); })) << toast().toStdString();
    // Both figures as the dialog writes them: four places.
    const QString now = toast().section(' ', 5, 5);
    EXPECT_TRUE(Big(now).gt(nft_mint_rules::coins(shown))) << toast().toStdString();
    EXPECT_EQ(now.section('.', 1).size(), 4) << toast().toStdString();
    EXPECT_EQ(toast(), "The mint price is now " + now + " BRVN, not the " + nft_mint_rules::coins(shown).toStringAsFixed(4)
                           + " BRVN shown; nothing was sent.");
    EXPECT_EQ(nftsOf(w.row.walletAddress), 0);
    EXPECT_EQ(tokenBalance(brvn(), w.row.walletAddress), brvnBefore);
    EXPECT_TRUE(pending().isEmpty()) << "nothing to follow";
}

TEST_F(NftMintChain, AnAllowanceEqualToTheQuoteStillApprovesOnlyOneAboveItSkips)
{
    const send_test::TestWallet w = member("1", "100");
    ASSERT_NE(openNft(w), nullptr);
    ASSERT_NE(openMint(), nullptr);
    const BigInt quote = quoteUnits();
    ASSERT_GT(quote, 0);

    approveFromWallet(w, quote);
    withPin(nft()->getApprovalForMint(nft()->mintState().mintBRVNAmount));
    ASSERT_TRUE(spinUntil([this] { return !nft()->mintState().isMintByBRV && !loadingOnTop(); }));
    EXPECT_EQ(allowance(w.row.walletAddress), kMaxUnits) << "approved again";

    run(nft()->onChangeMintBy(true));
    ASSERT_TRUE(nft()->mintState().isMintByBRV);
    ASSERT_EQ(quoteUnits(), quote) << "the same pool, the same quote";
    approveFromWallet(w, quote + 1);
    EXPECT_TRUE(endsWithoutPin(nft()->getApprovalForMint(nft()->mintState().mintBRVNAmount)));
    EXPECT_FALSE(nft()->mintState().isMintByBRV);
    EXPECT_EQ(allowance(w.row.walletAddress), quote + 1) << "no approval sent";
}

TEST_F(NftMintChain, AWalletWithoutCoinSeesTheWarningAndItsRefusedApprovalChangesNothing)
{
    const send_test::TestWallet w = member("0", "100");
    ASSERT_NE(openNft(w), nullptr);
    ASSERT_NE(openMint(), nullptr);
    EXPECT_FALSE(mintDialog()->rows().canMint);
    EXPECT_EQ(mintDialog()->rows().warning, nft_mint_rules::kNoCoin) << "told as the dialog opens";
    EXPECT_FALSE(mintDialog()->mintButton()->isEnabled());

    // The node refuses the approval (no coin for its gas): its text is shown
    // and the payment stays BRV.
    withPin(nft()->getApprovalForMint(nft()->mintState().mintBRVNAmount));
    ASSERT_TRUE(spinUntil([this] { return !toast().isEmpty() && !loadingOnTop(); }));
    EXPECT_NE(toast(), "Approval Transaction Failed") << "no hash, so no receipt to wait for";
    EXPECT_TRUE(nft()->mintState().isMintByBRV);
    EXPECT_EQ(allowance(w.row.walletAddress), 0);
    EXPECT_NE(mintDialog(), nullptr);
}

TEST_F(NftMintChain, AMintThatFailsOnChainLeavesThePendingListAndIsTold)
{
    net.nft().setStock(1);
    const send_test::TestWallet w = member("10");
    ASSERT_NE(openNft(w), nullptr);
    trackPending();
    ASSERT_NE(openMint(), nullptr);
    ASSERT_TRUE(mintDialog()->rows().canMint);

    // Another account's mint, paying more for gas, is mined first and takes
    // the last NFT.
    net.chain().minerStop();
    const QByteArray mint = NftDao::abi()->function("mintNFT").encodeCall(ethabi::Value::List{});
    net.chain().rpc("eth_sendTransaction", {QJsonObject{{"from", net.address(2)},
                                                        {"to", net.nft().nft()},
                                                        {"value", eth::toQuantity(units("2"))},
                                                        {"data", eth::toHex(mint)},
                                                        {"gas", eth::toQuantity(BigInt(300000))},
                                                        {"gasPrice", eth::toQuantity(net.chain().gasPrice() * 10)}}});
    nft_mint_test::ToastLog toasts;
    withPin(nft()->mintNow());
    ASSERT_TRUE(spinUntil([this] { return pending().size() == 1 && !tracked.isEmpty(); }));
    // Sent, it waits in words until the chain ends it, and holds Mint.
    ASSERT_TRUE(spinUntil([this] {
        return waitNotice().startsWith(flows::WriteWait::sentNote(QStringLiteral("mint"), tracked.first()));
    })) << waitNotice().toStdString();
    EXPECT_FALSE(nft()->canMint());
    net.chain().minerStart();

    ASSERT_TRUE(spinUntil([this] { return pending().isEmpty() && !nft()->isTrackingMints(); }));
    EXPECT_EQ(net.chain().receipt(tracked.first()).value("status").toString(), "0x0");
    EXPECT_EQ(toast(), "Mint Failed");
    EXPECT_TRUE(spinUntil([this] { return !loadingOnTop() && !nft()->isMintHeld(); })) << "its wait ended with it";
    EXPECT_FALSE(toasts.messages.contains(QLatin1String("Mint Success"))) << toasts.messages.join(" | ").toStdString();
    EXPECT_EQ(nftsOf(w.row.walletAddress), 0);
}

TEST_F(NftMintChain, AFailedQuoteLeavesTheBrvnPriceUnknownAndMintNowOffAndIsAskedAgain)
{
    // A token where the router should be: every quote fails (the next
    // test's fixture puts the profile's settings back).
    InstallSettings::instance().setValue(QStringLiteral("routerContract"), brvn());
    NftController::setDefaultTimings({std::chrono::minutes(10), std::chrono::milliseconds(300),
                                      std::chrono::milliseconds(50), std::chrono::milliseconds(100)});
    const testing_support::LogCapture log;
    const send_test::TestWallet w = member("10", "100");
    ASSERT_NE(openNft(w), nullptr);
    ASSERT_NE(openMint(), nullptr);
    EXPECT_FALSE(nft()->mintState().mintBRVNAmount) << "unknown, never 0";
    EXPECT_EQ(mintDialog()->rows().nodeTokenPrice, "\u2014");
    EXPECT_TRUE(mintDialog()->rows().canMint) << "paying BRV needs no quote";

    // Already approved: the BRVN card is taken without a PIN, and without a
    // price "Mint Now" stays off.
    approveFromWallet(w, kMaxUnits);
    EXPECT_TRUE(endsWithoutPin(nft()->getApprovalForMint(nft()->mintState().mintBRVNAmount)));
    EXPECT_FALSE(nft()->mintState().isMintByBRV);
    EXPECT_FALSE(mintDialog()->rows().canMint);
    EXPECT_EQ(mintDialog()->rows().warning, nft_mint_rules::kNoQuote);
    EXPECT_FALSE(mintDialog()->mintButton()->isEnabled());
    EXPECT_FALSE(mintDialog()->rows().plusQuote) << "no + 0 BRVN";
    run(nft()->mintNow());
    EXPECT_EQ(pinSheet(), nullptr) << "nothing to sign";

    // The quote is asked again while the dialog is open.
    EXPECT_TRUE(spinUntil([&] { return log.lines().filter("Mint Quote Error").size() >= 3; })) << log.joined().toStdString();
}

TEST_F(NftMintChain, AMintTheNodeRefusesLeavesNoPendingEntryAndHoldsUpNoOther)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    reachOwnChainThrough(node.url());
    node.setLoss(LossyNode::Loss::Refusal);
    const send_test::TestWallet w = member("10");
    ASSERT_NE(openNft(w), nullptr);
    ASSERT_NE(openMint(), nullptr);
    nft_mint_test::ToastLog toasts;
    withPin(nft()->mintNow());
    ASSERT_TRUE(spinUntil([&] { return !toasts.messages.filter(LossyNode::kRefusal).isEmpty(); }))
        << toasts.joined().toStdString();
    // Stored before the broadcast, its entry went with the refusal, and the
    // tracker stopped waiting for it.
    EXPECT_TRUE(pending().isEmpty());
    EXPECT_TRUE(spinUntil([this] { return !nft()->isTrackingMints(); }));
    EXPECT_TRUE(nft()->canMint());
    EXPECT_EQ(nftsOf(w.row.walletAddress), 0);

    node.setLoss(LossyNode::Loss::None);
    ASSERT_NE(openMint(), nullptr);
    withPin(nft()->mintNow());
    ASSERT_TRUE(spinUntil([&] { return toasts.messages.contains(QLatin1String("Mint Success")); }))
        << toasts.joined().toStdString();
    EXPECT_EQ(nftsOf(w.row.walletAddress), 1);
}

} // namespace test_nft_mint_chain

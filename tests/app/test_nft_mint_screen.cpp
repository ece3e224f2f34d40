// Minting through the NFT screen's real widgets on the local network profile:
// "Mint Now" opens the dialog, its "Mint Now" asks for the PIN typed on the
// pad (a closed sheet keeps the dialog), and the new NFT appears under Owned;
// a mint that left, answered or not, is followed under a wait that may be
// left, holds Mint and is offered again only once mined. Also the dialog's pictures for both payments and a wallet that
// cannot pay.
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include "JunkEntries.h"
#include "NftMintFixture.h"
#include "app/flows/FollowedWrites.h"
#include "app/flows/HeldCancel.h"
#include "app/flows/ReadWait.h"
#include "app/flows/WriteWait.h"
#include "app/modules/nft/NftGrid.h"
#include "app/startup/EarlierRun.h"
#include "core/eth/FollowWord.h"
#include "core/eth/Hex.h"
#include "core/eth/LegacyTransaction.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/SentFollow.h"
#include "core/eth/TxSender.h"
#include "core/utils/Web3Utils.h"
#include "support/LogCapture.h"
#include "support/LossyNode.h"
#include "support/RateLimitedNode.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/utils/CUtilWidgets.h"

namespace test_nft_mint_screen {

using app_test::flush;
using app_test::saveRender;
using app_test::spinUntil;
using send_test::units;

class NftMintScreen : public nft_mint_test::NftMintTest
{
protected:
    QStringList owned(NftView *view)
    {
        QStringList ids;
        for (NftTile *tile : view->grid(1)->visibleTiles())
            ids.append(tile->tile().id);
        return ids;
    }
    QPushButton *screenMintButton() const { return window->findChild<QPushButton *>(QStringLiteral("mintNowButton")); }
    // Taps Mint Now, then Mint with the miner stopped, and types the PIN: the
    // hash of the mint the node was sent ("" when none came).
    QString mintWithTheMinerStopped(const testing_support::LossyNode &node)
    {
        click(screenMintButton());
        if (!spinUntil([this] { return mintDialog() && mintDialog()->mintButton()->isEnabled(); }))
            return {};
        net.chain().minerStop();
        click(mintDialog()->mintButton());
        if (!spinUntil([this] { return pinSheet() != nullptr; }))
            return {};
        typePin(send_test::kPin);
        if (!spinUntil([&node] { return node.sent().size() == 1; }))
            return {};
        return node.sent().first();
    }
    // Taps Mint Now, then Mint, and types the PIN.
    void mintFromTheScreen()
    {
        click(screenMintButton());
        ASSERT_TRUE(spinUntil([this] { return mintDialog() && mintDialog()->mintButton()->isEnabled(); }));
        click(mintDialog()->mintButton());
        ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
        typePin(send_test::kPin);
    }
    static inline const QString kMint = QStringLiteral("mint");
    // The real receipt poller, follows that only a screen's watch keeps
    // reading soon (the fixture gives the timings back), and the screen of
    // `w` reached through `node`: its held-mint note, or null.
    QLabel *openWatchedThrough(const testing_support::LossyNode &node, const send_test::TestWallet &w)
    {
        eth::ReceiptPoller::shared().setTimings({});
        eth::sentFollowTimings() = app_test::onlyAWatchReadsSoon();
        reachOwnChainThrough(node.url());
        NftView *view = openNft(w);
        return view ? view->findChild<QLabel *>(QStringLiteral("heldMintNote")) : nullptr;
    }
    // The texts of an amount row, as drawn.
    QString rowText(const QString &name) const
    {
        QWidget *row = mintDialog() ? mintDialog()->findChild<QWidget *>(name) : nullptr;
        QString text;
        if (row)
            for (QLabel *label : row->findChildren<QLabel *>())
                if (label->isVisible())
                    text += label->text();
        return text;
    }
    // The wallet sends a little coin on the chain `chainId`, taking its next
    // nonce there; the transaction's hash.
    QString spendANonce(const send_test::TestWallet &w, int chainId)
    {
        eth::TxRequest spend;
        spend.to = eth::Address::parse(send_test::freshAddress());
        spend.value = units("0.01");
        return run(eth::TxSender::send(eth::JsonRpcClient(QUrl(net.chain(chainId).rpcUrl())),
                                       eth::PrivateKey::fromHex(w.key), BigInt(chainId), spend));
    }
    // A held mint of `w` at nonce 0 on the own chain that never reached it.
    MintPendingTrx heldAtNonceZero(const send_test::TestWallet &w)
    {
        MintPendingTrx lost;
        lost.trxHash = QStringLiteral("0x") + QString(64, u'e');
        lost.from = w.row.walletAddress;
        lost.nonce = QStringLiteral("0");
        lost.held = true;
        lost.chainId = QStringLiteral("9898");
        storage().write(nft_pending::kKey, nft_pending::appended(QJsonValue(), lost));
        return lost;
    }
};

TEST_F(NftMintScreen, MintNowWithThePinOnThePadAddsTheNewNftToOwned)
{
    const send_test::TestWallet w = member("10");
    NftView *view = openNft(w);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->grid(1)->isEmpty());
    ASSERT_TRUE(spinUntil([this] { return screenMintButton()->isEnabled(); }));

    click(screenMintButton());
    ASSERT_TRUE(spinUntil([this] { return mintDialog() != nullptr; }));
    NftMintDialog *dialog = mintDialog();
    EXPECT_EQ(rowText("mintPriceRow"), "2.00 BRV");
    EXPECT_EQ(rowText("mintBalance"), "10.00 BRV");
    EXPECT_TRUE(dialog->warning()->isHidden());
    ASSERT_TRUE(dialog->mintButton()->isEnabled());

    // The PIN sheet closed: nothing is signed and the dialog stays.
    click(dialog->mintButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    click(pinSheet()->header()->backButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() == nullptr; }));
    ASSERT_EQ(mintDialog(), dialog);
    EXPECT_TRUE(pending().isEmpty());

    click(dialog->mintButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    nft_mint_test::ToastLog toasts;
    typePin(send_test::kPin);
    ASSERT_TRUE(spinUntil([&] { return toasts.messages.contains(QLatin1String("Mint Success")); }))
        << toasts.messages.join(" | ").toStdString();
    EXPECT_EQ(mintDialog(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return owned(view).size() == 1; })) << "the new NFT's Transfer reaches Owned";
    EXPECT_EQ(nftsOf(w.row.walletAddress), 1);
    EXPECT_TRUE(spinUntil([this] { return pending().isEmpty() && !nft()->isTrackingMints(); }));
}

// A mint in each coin whose broadcast the node takes and whose answer is
// then lost (a gateway's error, no answer, another hash), and a BRV mint the
// node answers with an error while holding it: its own hash is in the
// pending mints before it left, the screen says it is followed, "Mint
// Success" comes once its receipt is in, and until then the screen's mint
// button is off and a tap on it opens nothing. The first BRVN mint approves
// first, lost and followed the same way.
TEST_F(NftMintScreen, ALostBroadcastAnswerIsFollowedNeitherFailedNorMintedTwice)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    reachOwnChainThrough(node.url());
    const testing_support::ShortRpcTimeout timeout;
    const send_test::TestWallet w = member("50", "1000");
    ASSERT_NE(openNft(w), nullptr);

    struct Round
    {
        LossyNode::Loss loss;
        bool byCoin;
    };
    QList<Round> rounds;
    for (const LossyNode::Loss loss : testing_support::kLosses)
        rounds << Round{loss, true} << Round{loss, false};
    for (const LossyNode::Loss loss : testing_support::kHeldErrors)
        rounds << Round{loss, true};
    int mints = 0;
    for (const Round &round : rounds) {
        const LossyNode::Loss loss = round.loss;
        const bool byCoin = round.byCoin;
        SCOPED_TRACE(std::string(testing_support::lossName(loss)) + (byCoin ? " / BRV" : " / BRVN"));
        node.setLoss(loss);
        const bool minedFirst = testing_support::minedBeforeAnswer(loss);
        nft_mint_test::ToastLog toasts;
        ASSERT_TRUE(spinUntil([this] { return screenMintButton()->isEnabled(); }));
        click(screenMintButton());
        ASSERT_TRUE(spinUntil([this] { return mintDialog() != nullptr; }));
        if (!byCoin) {
            const bool approves = allowance(w.row.walletAddress) == 0;
            click(mintDialog()->card(false));
            if (approves) {
                ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
                typePin(send_test::kPin);
            }
            ASSERT_TRUE(spinUntil([this] { return mintDialog() && !mintDialog()->rows().byCoin; }));
            if (approves) {
                ASSERT_FALSE(node.sent().isEmpty());
                EXPECT_TRUE(toasts.saysFollowed(node.sent().last())) << "the approval";
            }
        }
        ASSERT_TRUE(spinUntil([this] { return mintDialog()->mintButton()->isEnabled(); }));
        const qsizetype sentBefore = node.sent().size();
        if (!minedFirst)
            net.chain().minerStop(); // the receipt waits until the test has tapped again
        click(mintDialog()->mintButton());
        ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
        typePin(send_test::kPin);
        ASSERT_TRUE(spinUntil([&] { return node.sent().size() == sentBefore + 1; }));
        const QString own = node.sent().last();
        // Stored before it was sent: there while the silent node still holds its answer.
        if (!minedFirst)
            EXPECT_TRUE(nft_pending::contains(pending(), own));
        ASSERT_TRUE(spinUntil([&] { return toasts.saysFollowed(own); })) << toasts.joined().toStdString();
        // Followed, not failed: no other mint is offered until its receipt,
        // its wait left or not.
        if (!minedFirst) {
            ASSERT_TRUE(spinUntil([&] { return waitNotice().startsWith(flows::WriteWait::followedNote(kMint, own)); }))
                << waitNotice().toStdString();
            leaveWait(Leave::Esc);
            ASSERT_TRUE(spinUntil([this] { return !window->overlay()->top(); }));
            EXPECT_FALSE(screenMintButton()->isEnabled());
            click(screenMintButton());
            EXPECT_EQ(mintDialog(), nullptr);
            EXPECT_EQ(pinSheet(), nullptr);
        }

        net.chain().minerStart();
        ASSERT_TRUE(spinUntil([&] { return toasts.messages.contains(QLatin1String("Mint Success")); }))
            << toasts.joined().toStdString();
        EXPECT_TRUE(toasts.messages.filter(QLatin1String("Mint sent")).isEmpty()) << "never told as answered";
        EXPECT_EQ(node.sent().size(), sentBefore + 1);
        EXPECT_EQ(nftsOf(w.row.walletAddress), ++mints);
        EXPECT_TRUE(spinUntil([this] { return screenMintButton()->isEnabled(); }));
    }
    // The approval and the mints, one transaction each.
    EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString(),
              QStringLiteral("0x%1").arg(1 + rounds.size(), 0, 16));
}

// A mint whose answer was lost holds Mint from its stored entry, not from the
// screen that sent it: leaving the screen and coming back, and starting the
// wallet again, find Mint off until the chain settles the mint; then Mint is
// offered again. One mint.
TEST_F(NftMintScreen, ALostAnswerMintHoldsMintAcrossScreensAndARestartUntilSettled)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    node.setLoss(LossyNode::Loss::BadGateway);
    reachOwnChainThrough(node.url());
    const send_test::TestWallet w = member("50");
    ASSERT_NE(openNft(w), nullptr);
    nft_mint_test::ToastLog toasts;
    const QString own = mintWithTheMinerStopped(node);
    ASSERT_FALSE(own.isEmpty()) << "no mint was sent";
    ASSERT_TRUE(spinUntil([&] { return toasts.saysFollowed(own); })) << toasts.joined().toStdString();
    leaveWait(Leave::TapBeside);
    ASSERT_TRUE(spinUntil([this] { return !window->overlay()->top(); }));
    EXPECT_EQ(nft()->heldMint(), own);
    EXPECT_FALSE(screenMintButton()->isEnabled());

    const auto heldOnOpening = [&](const char *when) {
        SCOPED_TRACE(when);
        ASSERT_NE(openNft(w, false), nullptr);
        ASSERT_TRUE(spinUntil([&] { return nft()->heldMint() == own; }));
        flush();
        EXPECT_FALSE(nft()->canMint());
        EXPECT_FALSE(screenMintButton()->isEnabled());
        run(nft()->onMintBS());
        EXPECT_EQ(mintDialog(), nullptr) << "no other mint is offered";
    };
    nav().replace(QStringLiteral("/setting"));
    flush();
    heldOnOpening("the screen left and opened again");
    restartStores();
    openWindow();
    nav().push(QStringLiteral("/home"));
    flush();
    heldOnOpening("the wallet started again");
    saveRender(*window, "nft_mint_held_after_restart");

    net.chain().minerStart();
    ASSERT_TRUE(spinUntil([this] { return nft()->canMint() && screenMintButton()->isEnabled(); }));
    EXPECT_TRUE(nft()->heldMint().isEmpty());
    EXPECT_EQ(nftsOf(w.row.walletAddress), 1);
    EXPECT_EQ(node.sent().size(), 1);
}

// A held mint that never reached the chain is settled by the nonce rule:
// another transaction of the wallet took its nonce and it has no receipt, so
// its entry goes and Mint is offered again.
TEST_F(NftMintScreen, AHeldMintWhoseNonceAnotherTransactionTookGivesMintBack)
{
    const eth::SentFollowTimings usual = eth::sentFollowTimings();
    eth::sentFollowTimings().settleSpan = std::chrono::milliseconds(0);
    const send_test::TestWallet w = member("50");
    const MintPendingTrx lost = heldAtNonceZero(w);
    ASSERT_NE(openNft(w, false), nullptr);
    ASSERT_TRUE(spinUntil([&] { return nft()->heldMint() == lost.trxHash; }));
    EXPECT_FALSE(nft()->canMint());

    (void)spendANonce(w, 9898);
    ASSERT_TRUE(spinUntil([this] { return nft()->canMint(); }));
    EXPECT_FALSE(nft_pending::contains(pending(), lost.trxHash));
    EXPECT_TRUE(nft()->heldMint().isEmpty());
    eth::sentFollowTimings() = usual;
}

// A held mint belongs to the chain it was signed for. The NFT screen on
// another chain, where the wallet's nonce is past the mint's, neither settles
// it nor counts waits for it while it tracks its own chain's mints; back on
// its own chain, it still holds Mint.
TEST_F(NftMintScreen, AHeldMintIsLeftAsItIsByTheScreenOfAnotherChain)
{
    const eth::SentFollowTimings usual = eth::sentFollowTimings();
    eth::sentFollowTimings().settleSpan = std::chrono::milliseconds(0);
    const send_test::TestWallet w = member("50");
    net.transferCoin(137, w.row.walletAddress, units("1"), 4);
    const QString spent = spendANonce(w, 137);
    ASSERT_EQ(net.polygon().receipt(spent).value(QLatin1String("status")).toString(), QStringLiteral("0x1"));
    const MintPendingTrx lost = heldAtNonceZero(w);
    ASSERT_TRUE(openNftOnPolygon(w));

    // A mined entry of this chain sets the tracker going; it settles that
    // one alone.
    MintPendingTrx mined;
    mined.trxHash = spent;
    mined.chainId = QStringLiteral("137");
    storage().write(nft_pending::kKey, nft_pending::appended(pending(), mined));
    ASSERT_TRUE(spinUntil([&] {
        return nft_pending::entries(pending()) == QList<MintPendingTrx>{lost} && !nft()->isTrackingMints();
    })) << QJsonDocument(pending()).toJson().toStdString();
    EXPECT_TRUE(nft()->heldMint().isEmpty());

    nav().replace(QStringLiteral("/setting"));
    flush();
    ASSERT_NE(openNft(w, false), nullptr);
    ASSERT_TRUE(spinUntil([&] { return nft()->heldMint() == lost.trxHash; }));
    EXPECT_FALSE(nft()->canMint());
    EXPECT_EQ(nft_pending::entries(pending()), QList<MintPendingTrx>{lost});
    eth::sentFollowTimings() = usual;
}

// A held mint that names no chain (as an entry of an earlier version) takes
// its bytes' chain, 9898: the NFT screen on 137, where the wallet's nonce is
// past the mint's, follows it there, not on its own chain's counts; it is
// sent again on 9898, mined, and holds Mint no more.
TEST_F(NftMintScreen, AHeldMintThatNamesNoChainIsFollowedOnItsBytesChain)
{
    eth::sentFollowTimings().settleSpan = std::chrono::milliseconds(0); // the fixture gives them back
    const send_test::TestWallet w = member("50");
    net.transferCoin(137, w.row.walletAddress, units("1"), 4);
    const QString spent = spendANonce(w, 137);
    ASSERT_EQ(net.polygon().receipt(spent).value(QLatin1String("status")).toString(), QStringLiteral("0x1"));
    eth::LegacyTransaction tx; // signed at nonce 0 for 9898, never sent
    tx.nonce = 0;
    tx.gasPrice = eth::fromQuantity(net.chain().rpc("eth_gasPrice", {}).toString());
    tx.gasLimit = 21000;
    tx.to = eth::Address::parse(send_test::freshAddress());
    tx.value = units("0.01");
    const std::optional<eth::SignedTransaction> signedTx = eth::signedTransactionOf(
        tx.sign(eth::PrivateKey::fromHex(w.key), BigInt(9898)));
    ASSERT_TRUE(signedTx.has_value());
    MintPendingTrx lost;
    lost.trxHash = signedTx->hash;
    lost.from = w.row.walletAddress;
    lost.nonce = QStringLiteral("0");
    lost.held = true;
    lost.signedBytes = signedTx->rawText();
    storage().write(nft_pending::kKey, nft_pending::appended(QJsonValue(), lost));
    testing_support::LogCapture log;
    ASSERT_TRUE(openNftOnPolygon(w));

    ASSERT_TRUE(spinUntil([&] {
        return net.chain().receipt(lost.trxHash).value(QLatin1String("status")).toString() == QStringLiteral("0x1");
    })) << "sent again and mined on its own chain";
    ASSERT_TRUE(spinUntil([&] { return nft()->heldMint().isEmpty() && !nft_pending::isHeld(pending(), lost.trxHash); }))
        << "Mint no longer held";
    EXPECT_FALSE(log.contains("nonce was taken")) << log.joined().left(400).toStdString();
}

// The mint dialog's reads behind a node whose gate holds them (429,
// Retry-After: 60): the fee before the dialog opens and the BRVN allowance
// before an approval each wait in words and can be left at once, or end
// within their bound with a toast that names the value not read. No dialog
// offers a fee of 0, no approval is asked for, nothing is signed.
TEST_F(NftMintScreen, AMintReadBehindARateLimitCanBeLeftAndIsNeverAFeeOfZero)
{
    using testing_support::RateLimitedNode;
    const auto forgetGates = qScopeGuard([] { eth::JsonRpcClient::forgetNodes(); }); // closed for a real minute
    const RateLimitedNode::Pick fee = RateLimitedNode::method(QStringLiteral("eth_estimateGas"));
    const RateLimitedNode::Pick allowance = RateLimitedNode::contractCall(QStringLiteral("0xdd62ed3e"));
    const send_test::TestWallet w = member("10", "100");
    struct Case
    {
        const char *name;
        bool inDialog; // the BRVN card of an open dialog, else Mint on the screen
        flows::ReadLabel label;
    };
    const Case cases[] = {
        {"mint fee", false, flows::feeLabel()},
        {"BRVN allowance", true, flows::allowanceLabel(QStringLiteral("BRVN"))},
    };
    for (const Case &k : cases) {
        for (const bool leave : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (leave ? ", left" : ", not left"));
            // A node of its own each time: the 429 closes its gate for a minute.
            RateLimitedNode node(net.chain().rpcUrl(),
                                 [fee, allowance](const QJsonObject &call) { return fee(call) || allowance(call); });
            node.setLimited(false);
            Chain chain = ownChain();
            chain.primaryRPCUrl = node.url();
            nav().push(QStringLiteral("/nft"), QVariantMap{{QStringLiteral("wallet"), QVariant::fromValue(w.row)},
                                                           {QStringLiteral("chain"), QVariant::fromValue(chain)}});
            flush();
            ASSERT_TRUE(
                spinUntil([this] { return nft() && nft()->nftStock() && nft()->swapService() && nft()->canMint(); }));
            if (k.inDialog)
                ASSERT_NE(openMint(), nullptr);
            const int before = node.limitedCalls();
            node.setHeld(leave);
            node.setLimited(true);
            ui::ToastWidget *shown = BrevaneToast::current();
            if (k.inDialog)
                async::startDetached(nft()->getApprovalForMint(nft()->mintState().mintBRVNAmount), "mint");
            else
                async::startDetached(nft()->onMintBS(), "mint");
            if (leave) {
                ui::NoticeLoadingDialog *wait = nullptr;
                ASSERT_TRUE(spinUntil(
                    [&] { return (wait = topContent<ui::NoticeLoadingDialog>()) && node.limitedCalls() == before + 1; }));
                EXPECT_EQ(wait->notice()->text(), k.label.note);
                EXPECT_EQ(wait->hint()->text(), flows::ReadWait::leaveHint());
                if (!k.inDialog) {
                    flush();
                    saveRender(*window, QStringLiteral("nft_mint_fee_waiting"));
                }
                QTest::keyClick(window->overlay()->top(), Qt::Key_Escape);
                flush();
                EXPECT_EQ(topContent<ui::NoticeLoadingDialog>(), nullptr) << "left at once";
                EXPECT_EQ(node.answeredLimits(), before) << "left before the node answered";
                node.setHeld(false);
                ASSERT_TRUE(spinUntil([&] { return node.answeredLimits() == before + 1; }));
                flush();
                EXPECT_EQ(BrevaneToast::current(), shown) << "the late answer tells nothing";
            } else {
                const QString told = flows::ReadWait::failureText(
                    k.label.what, QStringLiteral("The node kept asking to wait (HTTP error 429 (Too Many Requests))"));
                EXPECT_TRUE(spinUntil([&] { return toast() == told; })) << toast().toStdString();
                EXPECT_EQ(node.limitedCalls(), before + 1) << "ended by its bound, not by the gate's tries";
                flush();
                EXPECT_EQ(topContent<ui::NoticeLoadingDialog>(), nullptr);
            }
            EXPECT_EQ(pinSheet(), nullptr) << "no approval is asked for";
            if (k.inDialog) {
                ASSERT_NE(mintDialog(), nullptr) << "the dialog stays";
                EXPECT_TRUE(nft()->mintState().isMintByBRV) << "the payment stays";
                window->overlay()->top()->close();
                flush();
            } else {
                EXPECT_EQ(mintDialog(), nullptr) << "no dialog, no fee of 0";
            }
            EXPECT_TRUE(nav().back());
            flush();
        }
    }
    EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString(), "0x0")
        << "nothing signed";
}

TEST_F(NftMintScreen, Renders)
{
    const send_test::TestWallet w = member("10", "100");
    ASSERT_NE(openNft(w), nullptr);
    click(screenMintButton());
    ASSERT_TRUE(spinUntil([this] { return mintDialog() != nullptr; }));
    flush();
    saveRender(*window, QStringLiteral("nft_mint_brv"));

    // An allowance above the quote: the BRVN card switches without a PIN.
    approveFromWallet(w, quoteUnits() * 2);
    click(mintDialog()->card(false));
    ASSERT_TRUE(spinUntil([this] { return mintDialog() && !mintDialog()->rows().byCoin; }));
    ASSERT_TRUE(spinUntil([this] { return window->overlay()->top()->kind() == ui::OverlayKind::Dialog; }));
    EXPECT_EQ(pinSheet(), nullptr);
    EXPECT_EQ(rowText("mintBalance"), "100.00 BRVN");
    // (The card's rows are filled as their reads come in.)
    EXPECT_TRUE(spinUntil([this] { return rowText("mintPlusRow").startsWith("+ 40."); }))
        << rowText("mintPlusRow").toStdString();
    flush();
    saveRender(*window, QStringLiteral("nft_mint_brvn"));

    // Too little BRVN: the warning, and "Mint Now" off.
    setBalances(w, QStringLiteral("10"), QStringLiteral("1"));
    run(nft()->onChangeMintBy(false));
    flush();
    EXPECT_FALSE(mintDialog()->warning()->isHidden());
    EXPECT_FALSE(mintDialog()->mintButton()->isEnabled());
    EXPECT_EQ(mintDialog()->findChild<QLabel *>("mintWarningText")->text(), "You don't have sufficient BRVN");
    saveRender(*window, QStringLiteral("nft_mint_warning"));

    // Closed and opened again: BRV, read anew.
    click(mintDialog()->findChild<QWidget *>("closeButton"));
    ASSERT_TRUE(spinUntil([this] { return mintDialog() == nullptr; }));
    click(screenMintButton());
    ASSERT_TRUE(spinUntil([this] { return mintDialog() != nullptr; }));
    EXPECT_TRUE(mintDialog()->rows().byCoin);
}

// A mint whose answer was lost holds Mint, and the screen says that it is
// followed, with the node's last word on its re-send; once mined, Mint is
// offered again at the pace of the screen's watch or the real receipt
// poller's, however long its follow had waited: left alone, the follow
// would next read only after the tests' hang guard.
TEST_F(NftMintScreen, AFollowedMintMinedOffersMintAgainWithinSecondsOfItsReceipt)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    node.setLoss(LossyNode::Loss::BadGateway);
    const send_test::TestWallet w = member("50");
    QLabel *note = openWatchedThrough(node, w);
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    const QString own = mintWithTheMinerStopped(node);
    ASSERT_FALSE(own.isEmpty()) << "no mint was sent";
    ASSERT_TRUE(spinUntil([&] { return nft()->heldMint() == own && note->isVisible(); }));
    EXPECT_EQ(note->text(), NftController::heldNoteFor(own));
    EXPECT_FALSE(screenMintButton()->isEnabled());

    eth::FollowWords::instance().say(
        {own}, {QStringLiteral("transaction underpriced"), std::chrono::steady_clock::now() + std::chrono::minutes(2)});
    const QString word = QStringLiteral("Not yet taken by the node: transaction underpriced; sent again in 2 min");
    ASSERT_TRUE(spinUntil([&] { return note->text() == NftController::heldNoteFor(own) + u'\n' + word; }))
        << note->text().toStdString();
    leaveWait(Leave::Esc);
    ASSERT_TRUE(spinUntil([this] { return !window->overlay()->top(); }));
    flush();
    saveRender(*window, QStringLiteral("nft_mint_followed_last_word"));

    ASSERT_TRUE(app_test::afterReads(node, app_test::kReadsPastTheHangGuard));
    net.chain().minerStart();
    ASSERT_TRUE(spinUntil([&] { return screenMintButton()->isEnabled() && nft()->heldMint().isEmpty(); }));
    EXPECT_FALSE(note->isVisible());
    EXPECT_EQ(nftsOf(w.row.walletAddress), 1);
    eth::FollowWords::instance().forget({own});
}

// A mint the node answers with its own hash and then drops is followed like
// one whose answer was lost: its wait says in words that it was sent, with
// the node's refusal of its re-send under it, and may be left (the back
// arrow beside it); Mint holds with the same notice and word, and a tap on
// it sends nothing. Once mined, Mint is offered again within seconds of its
// receipt, however long its follow had waited, and it is told. One mint.
TEST_F(NftMintScreen, AnAnsweredMintTheNodeDroppedHoldsMintUntilTheChainEndsIt)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    node.setLoss(LossyNode::Loss::DroppedThenRefused);
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(250));
    const send_test::TestWallet w = member("50");
    QLabel *note = openWatchedThrough(node, w);
    ASSERT_NE(note, nullptr);
    nft_mint_test::ToastLog toasts;
    net.chain().minerStop(); // the re-send taken at last stays pending
    mintFromTheScreen();
    ASSERT_TRUE(spinUntil([this] { return !nft()->heldMint().isEmpty(); }));
    const QString own = nft()->heldMint();
    ASSERT_TRUE(spinUntil([&] { return waitNotice().contains(LossyNode::kResendRefusal); })) << waitNotice().toStdString();
    EXPECT_TRUE(waitNotice().startsWith(flows::WriteWait::sentNote(kMint, own) + u'\n')) << "answered";
    EXPECT_FALSE(screenMintButton()->isEnabled());

    leaveWait(Leave::BackArrow);
    ASSERT_TRUE(spinUntil([this] { return !window->overlay()->top(); }));
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/nft"));
    ASSERT_TRUE(spinUntil([&] { return note->isVisible() && note->text().contains(LossyNode::kResendRefusal); }))
        << note->text().toStdString();
    EXPECT_TRUE(note->text().startsWith(NftController::heldNoteFor(own) + u'\n'));
    EXPECT_FALSE(screenMintButton()->isEnabled());
    click(screenMintButton());
    run(nft()->onMintBS());
    EXPECT_EQ(mintDialog(), nullptr) << "no other mint is offered";
    EXPECT_EQ(pinSheet(), nullptr);
    flush();
    saveRender(*window, QStringLiteral("nft_mint_answered_held"));

    node.takeResends();
    ASSERT_TRUE(spinUntil([&] { return node.sent().contains(own); })) << "taken at last";
    ASSERT_TRUE(app_test::afterReads(node, app_test::kReadsPastTheHangGuard));
    net.chain().minerStart();
    ASSERT_TRUE(spinUntil([&] { return screenMintButton()->isEnabled() && nft()->heldMint().isEmpty(); }));
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(spinUntil([&] { return toasts.messages.contains(QLatin1String("Mint Success")); }))
        << toasts.joined().toStdString();
    EXPECT_EQ(nftsOf(w.row.walletAddress), 1);
    EXPECT_EQ(node.callsMentioning(QStringLiteral("eth_sendRawTransaction")), node.sendsOf(own)) << "no other mint sent";
}

// A mint the node dropped and whose re-sends it then refuses for good (its
// price floor rose past it) holds Mint and every later nonce of the wallet;
// so does a BRVN mint's approval. Once a re-send is refused, the notice
// offers Cancel: the PIN, then 0 to the wallet itself at the held write's
// nonce, which is mined with the payment waiting behind it; the held write
// never is, its end is told, and Mint is offered again.
TEST_F(NftMintScreen, AMintTheNodeRefusesForGoodIsCancelledFromItsNotice)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(250));
    eth::ReceiptPoller::shared().setTimings({});
    eth::sentFollowTimings() = app_test::onlyAWatchReadsSoon();
    reachOwnChainThrough(node.url());
    const struct
    {
        const char *name;
        bool byCoin;
    } kHeldWrites[] = {{"the BRV mint", true}, {"the BRVN mint's approval", false}};
    for (const auto &c : kHeldWrites) {
        SCOPED_TRACE(c.name);
        nav().clearAndPush(QStringLiteral("/setting")); // one NFT screen at a time
        ASSERT_TRUE(spinUntil([this] { return nft() == nullptr; }));
        node.setLoss(LossyNode::Loss::DroppedThenRefused);
        const send_test::TestWallet w = member("50", c.byCoin ? QStringLiteral("0") : QStringLiteral("1000"));
        NftView *view = openNft(w);
        ASSERT_NE(view, nullptr);
        auto *note = view->findChild<QLabel *>(QStringLiteral("heldMintNote"));
        auto *cancel = view->findChild<QPushButton *>(QStringLiteral("heldMintCancel"));
        ASSERT_TRUE(note && cancel);
        EXPECT_FALSE(cancel->isVisible());
        QString own;
        if (c.byCoin) {
            mintFromTheScreen();
            ASSERT_TRUE(spinUntil([&] { return !nft()->heldMint().isEmpty(); }));
            own = nft()->heldMint();
        } else {
            click(screenMintButton());
            ASSERT_TRUE(spinUntil([this] { return mintDialog() != nullptr; }));
            click(mintDialog()->card(false));
            ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
            typePin(send_test::kPin);
            ASSERT_TRUE(spinUntil([&] { return nft()->heldMintForm()->isHeld(); }));
            own = nft()->heldMintForm()->held()->hash;
        }
        const QString kind = c.byCoin ? kMint : QStringLiteral("approval");
        ASSERT_TRUE(spinUntil([&] { return waitNotice().startsWith(flows::WriteWait::sentNote(kind, own)); }))
            << "answered: " << waitNotice().toStdString();
        node.keepRefusingDropped();
        node.setLoss(LossyNode::Loss::None); // later writes are taken
        ASSERT_TRUE(spinUntil([&] { return waitNotice().contains(LossyNode::kResendRefusal); }))
            << waitNotice().toStdString();
        leaveWait(Leave::Esc);
        if (mintDialog()) // the approval's dialog, left too
            QTest::keyClick(window->overlay()->top(), Qt::Key_Escape);
        ASSERT_TRUE(spinUntil([this] { return !window->overlay()->top(); }));

        // A later payment of the wallet waits behind it. (The chain's miner
        // held while it is sent: ganache answers a send only once it mined it.)
        net.chain().minerStop();
        eth::TxRequest later;
        later.to = eth::Address::parse(send_test::freshAddress());
        later.value = units("0.01");
        const QString behind = run(
            eth::TxSender::send(eth::JsonRpcClient(QUrl(node.url())), eth::PrivateKey::fromHex(w.key), BigInt(9898), later));
        ASSERT_TRUE(isTransactionHash(behind));
        net.chain().minerStart();
        ASSERT_TRUE(spinUntil([&] { return cancel->isVisible(); })) << "offered once a re-send is refused";
        EXPECT_TRUE(note->text().startsWith(flows::heldNote(*nft()->heldMintForm()->held()) + u'\n'));
        EXPECT_TRUE(note->text().contains(LossyNode::kResendRefusal)) << note->text().toStdString();
        EXPECT_FALSE(screenMintButton()->isEnabled());
        EXPECT_TRUE(net.chain().receipt(behind).isEmpty()) << "held behind it";
        flush();
        if (c.byCoin)
            saveRender(*window, QStringLiteral("nft_mint_held_cancel_offered"));

        nft_mint_test::ToastLog toasts;
        click(cancel);
        ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
        typePin(send_test::kPin);
        QString sentCancel;
        ASSERT_TRUE(spinUntil([&] {
            sentCancel = flows::cancelOf(own);
            return !sentCancel.isEmpty();
        }));
        const QJsonObject sent = net.chain().transaction(sentCancel);
        EXPECT_EQ(sent.value("from").toString(), w.row.walletAddress);
        EXPECT_EQ(sent.value("to").toString(), w.row.walletAddress) << "0 to the wallet itself";
        EXPECT_EQ(sent.value("value").toString(), QStringLiteral("0x0"));
        ASSERT_EQ(net.chain().receipt(sentCancel).value("status").toString(), QStringLiteral("0x1"));
        EXPECT_TRUE(spinUntil([&] {
            return net.chain().receipt(behind).value("status").toString() == QLatin1String("0x1");
        })) << "mined behind it";

        // Mint is free: the held write's place taken, its end told, nothing
        // minted or approved.
        ASSERT_TRUE(spinUntil([&] { return screenMintButton()->isEnabled() && !nft()->isMintHeld(); }));
        EXPECT_FALSE(note->isVisible());
        EXPECT_FALSE(cancel->isVisible());
        const QString told = c.byCoin ? flows::writeEndText(NftController::mintLabel(), own, eth::SentEnd::NonceTaken)
                                      : flows::writeEndText({NftController::kMintKind, QStringLiteral("Approval")}, own,
                                                            eth::SentEnd::Failed);
        EXPECT_TRUE(spinUntil([&] { return toasts.messages.contains(told); })) << toasts.joined().toStdString();
        EXPECT_TRUE(pending().isEmpty());
        EXPECT_TRUE(net.chain().receipt(own).isEmpty());
        EXPECT_EQ(nftsOf(w.row.walletAddress), 0);
        EXPECT_EQ(allowance(w.row.walletAddress), 0);
        EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString(),
                  QStringLiteral("0x2"))
            << "the cancel and the payment";
    }
}

// A mint cancelled from its notice, the cancel answered and let go, and the
// wallet stopped before either is mined: the cancel is in the history with
// its fee before it leaves, and the mint's entry names it. Opened again, the
// screen holds Mint for it and offers no second Cancel; the next start
// follows the cancel and sends it again, and never the mint, even to a node
// that would now take it. The cancel is mined, and Mint is offered again.
TEST_F(NftMintScreen, ACancelledMintIsNeverSentAgainAfterARestart)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(250));
    eth::ReceiptPoller::shared().setTimings({});
    eth::sentFollowTimings() = app_test::onlyAWatchReadsSoon();
    reachOwnChainThrough(node.url());
    node.setLoss(LossyNode::Loss::DroppedThenRefused);
    const send_test::TestWallet w = member("50");
    NftView *view = openNft(w);
    ASSERT_NE(view, nullptr);
    mintFromTheScreen();
    ASSERT_TRUE(spinUntil([&] { return !nft()->heldMint().isEmpty(); }));
    const QString own = nft()->heldMint();
    node.keepRefusingDropped();
    ASSERT_TRUE(spinUntil([&] { return waitNotice().contains(LossyNode::kResendRefusal); })) << waitNotice().toStdString();
    leaveWait(Leave::Esc);
    ASSERT_TRUE(spinUntil([this] { return !window->overlay()->top(); }));
    auto *cancel = view->findChild<QPushButton *>(QStringLiteral("heldMintCancel"));
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(spinUntil([&] { return cancel->isVisible(); })) << "offered once a re-send is refused";

    node.setLoss(LossyNode::Loss::Dropped); // the cancel answered, then let go
    click(cancel);
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(send_test::kPin);
    QString sentCancel;
    ASSERT_TRUE(spinUntil([&] {
        sentCancel = flows::cancelOf(own);
        return !sentCancel.isEmpty();
    }));
    const auto cancelRow = [&] {
        return rows(QStringLiteral("SELECT fromAddress, toAddress, value, fee, status FROM coinTrx WHERE hash = '%1'")
                        .arg(sentCancel))
            .value(0);
    };
    EXPECT_EQ(cancelRow().mid(0, 3), (QStringList{w.row.walletAddress, w.row.walletAddress, "0"})) << "0 to itself";
    EXPECT_FALSE(cancelRow().value(3).isEmpty()) << "with its fee";
    ASSERT_EQ(nft_pending::entries(pending()).size(), 1);
    EXPECT_EQ(nft_pending::entries(pending()).first().cancel, sentCancel) << "the mint's entry names it";

    // The wallet stops; the next run reaches a node that takes what it is
    // sent once the screen was looked at (until then the cancel, followed
    // from its row, is answered and let go again: mined at once, it would
    // end the held mint before the screen could show it held).
    const int mintSends = node.sendsOf(own);
    restartStores();
    openWindow();
    nav().push(QStringLiteral("/home"));
    flush();
    view = openNft(w, false);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spinUntil([&] { return nft()->heldMint() == own; }));
    cancel = view->findChild<QPushButton *>(QStringLiteral("heldMintCancel"));
    flush();
    EXPECT_FALSE(screenMintButton()->isEnabled());
    EXPECT_FALSE(cancel->isVisible()) << "no second cancel";

    nft_mint_test::ToastLog toasts;
    node.setLoss(LossyNode::Loss::None);
    node.takeResends();
    run(earlier_run::resume());
    ASSERT_TRUE(spinUntil([&] {
        return net.chain().receipt(sentCancel).value("status").toString() == QLatin1String("0x1");
    })) << "sent again and mined";
    EXPECT_TRUE(spinUntil([&] { return cancelRow().value(4) == QLatin1String("1"); })) << "confirmed";
    ASSERT_TRUE(spinUntil([&] { return screenMintButton()->isEnabled() && !nft()->isMintHeld(); }));
    const QString told = flows::writeEndText(NftController::mintLabel(), own, eth::SentEnd::NonceTaken);
    EXPECT_TRUE(spinUntil([&] { return toasts.messages.contains(told); })) << toasts.joined().toStdString();
    EXPECT_TRUE(pending().isEmpty());
    EXPECT_EQ(node.sendsOf(own), mintSends) << "the cancelled mint is never sent again";
    EXPECT_TRUE(net.chain().receipt(own).isEmpty());
    EXPECT_EQ(nftsOf(w.row.walletAddress), 0);
}

// A mint followed when the NFT screen is left goes on: once the chain mines
// it, with no screen of its chain there, a toast names it, its entry goes
// and the screen opened again offers Mint.
TEST_F(NftMintScreen, AMintMinedWithNoScreenOpenIsToldByAToastThatNamesIt)
{
    const send_test::TestWallet w = member("50");
    ASSERT_NE(openNft(w), nullptr);
    net.chain().minerStop();
    mintFromTheScreen();
    ASSERT_TRUE(spinUntil([this] { return !nft()->heldMint().isEmpty() && nft()->isTrackingMints(); }));
    const QString own = nft()->heldMint();
    ASSERT_TRUE(spinUntil([&] { return waitNotice().startsWith(flows::WriteWait::sentNote(kMint, own)); }));
    nav().clearAndPush(QStringLiteral("/setting"));
    ASSERT_TRUE(spinUntil([this] { return nft() == nullptr; })) << "the screen's controller is gone";
    EXPECT_TRUE(spinUntil([this] { return !window->overlay()->top(); })) << "its wait went with it";

    nft_mint_test::ToastLog toasts;
    net.chain().minerStart();
    const QString told = flows::writeEndText(NftController::mintLabel(), own, eth::SentEnd::Success);
    ASSERT_TRUE(spinUntil([&] { return toasts.messages.contains(told); })) << toasts.joined().toStdString();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Mint ") + own.left(8)));
    EXPECT_TRUE(pending().isEmpty());
    ASSERT_NE(openNft(w), nullptr) << "Mint offered";
    EXPECT_EQ(nftsOf(w.row.walletAddress), 1);
    EXPECT_FALSE(toasts.messages.contains(QLatin1String("Mint Success"))) << "told once";
}

// A BRV mint that no node knows is sent again, the same bytes, until the
// chain settles it: (g) a node that timed out and did not see it yet, (h) a
// connection refused before it was passed on, (i) a node that dropped it and
// then refuses its re-sends ("transaction underpriced") until the test has
// seen one, then takes it. A re-send's refusal ends nothing: its entry stays, tracked,
// and is its last word. One mint each, told once mined; then Mint is offered
// again.
TEST_F(NftMintScreen, AMintNoNodeKnowsIsSentAgainUntilTheChainSettlesIt)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    reachOwnChainThrough(node.url());
    const testing_support::ShortResendGap gap(std::chrono::milliseconds(250));
    const send_test::TestWallet w = member("50");
    ASSERT_NE(openNft(w), nullptr);
    const auto sentFromWallet = [&] {
        return eth::fromQuantity(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString());
    };
    BigInt mints = 0;
    for (const LossyNode::Loss loss : testing_support::kResentLosses) {
        SCOPED_TRACE(testing_support::lossName(loss));
        node.setLoss(loss);
        const BigInt sentBefore = sentFromWallet();
        nft_mint_test::ToastLog toasts;
        ASSERT_TRUE(spinUntil([this] { return screenMintButton()->isEnabled(); }));
        click(screenMintButton());
        ASSERT_TRUE(spinUntil([this] { return mintDialog() && mintDialog()->mintButton()->isEnabled(); }));
        click(mintDialog()->mintButton());
        ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
        typePin(send_test::kPin);
        if (loss == LossyNode::Loss::DroppedThenRefused) {
            const int refusedBefore = node.refusedResends();
            ASSERT_TRUE(spinUntil([&] { return node.refusedResends() > refusedBefore; }));
            ASSERT_EQ(pending().size(), 1) << "its entry stays";
            const QString hash = pending().first().toObject().value(QStringLiteral("trx_hash")).toString();
            EXPECT_TRUE(nft()->isTrackingMints());
            EXPECT_TRUE(spinUntil([&] {
                const std::optional<eth::FollowWord> word = eth::FollowWords::instance().of(hash);
                return word && word->answer == LossyNode::kResendRefusal;
            })) << "its last word";
            EXPECT_EQ(sentFromWallet(), sentBefore);
            EXPECT_TRUE(toasts.messages.filter(LossyNode::kResendRefusal).isEmpty()) << toasts.joined().toStdString();
            node.takeResends();
        }
        ++mints;
        ASSERT_TRUE(spinUntil([&] { return nftsOf(w.row.walletAddress) == mints; }));
        ASSERT_TRUE(spinUntil([&] { return toasts.messages.contains(QLatin1String("Mint Success")); }))
            << toasts.joined().toStdString();
        ASSERT_TRUE(spinUntil([this] { return pending().isEmpty() && !nft()->isTrackingMints(); }));
        ASSERT_TRUE(spinUntil([this] { return !window->overlay()->top(); }));
        EXPECT_TRUE(spinUntil([this] { return nft()->canMint() && screenMintButton()->isEnabled(); }))
            << "the next mint is offered";
        EXPECT_EQ(sentFromWallet() - sentBefore, BigInt(1)) << "paid once";
    }
}

// Stored mints that do not read (a damaged or forged store), or whose chain
// no chain row serves, are dropped with a log line: none holds Mint, and
// none reaches a request.
TEST_F(NftMintScreen, AStoredMintThatDoesNotReadIsDroppedAndHoldsNothing)
{
    testing_support::LossyNode node(net.chain().rpcUrl());
    reachOwnChainThrough(node.url());
    const send_test::TestWallet w = member("50");
    const QString hash = QStringLiteral("0x") + QString(64, u'7');
    const QJsonObject good{{"trx_hash", hash}, {"status", 0},  {"waits", 0},        {"from", w.row.walletAddress},
                           {"nonce", "0"},     {"held", true}, {"chain_id", "9898"}};
    QList<junk_entries::Junk> cases = junk_entries::common(good, "trx_hash");
    cases.append({"chain id -1", junk_entries::withField(good, "chain_id", QStringLiteral("-1")), hash});
    QJsonObject numbered = good;
    numbered.insert("chain_id", 9898); // written as text, never as a number
    cases.append({"a chain id that is no text", QJsonValue(QJsonArray{numbered}), hash});
    // Read, but no chain row serves it: dropped once followed.
    cases.append({"chain id 1", junk_entries::withField(good, "chain_id", QStringLiteral("1")), hash});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storage().write(nft_pending::kKey, c.stored);
        testing_support::LogCapture log;
        run(NftController::followStoredMints()); // as at a start
        ASSERT_NE(openNft(w), nullptr) << "Mint offered";
        flush();
        EXPECT_TRUE(nft()->heldMint().isEmpty());
        EXPECT_TRUE(screenMintButton()->isEnabled());
        EXPECT_TRUE(spinUntil([] { return storage().read(nft_pending::kKey) == QJsonValue(QJsonArray()); })) << "dropped";
        EXPECT_TRUE(log.contains("Pending Mint == dropped")) << log.joined().left(400).toStdString();
        EXPECT_EQ(node.callsMentioning(c.mention), 0) << "no request made with it";
        nav().replace(QStringLiteral("/setting"));
        flush();
    }
}

} // namespace test_nft_mint_screen

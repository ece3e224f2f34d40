// The NFT claim report through its real widgets on the local network profile:
// the months from the mint month to last month by year, a claim after the PIN
// typed on the pad flipping only its row (and paying on chain), a refused
// claim shown in the error toast, claims whose broadcast answers are lost
// followed to their receipts, and the empty and error states. A fixed day
// and zone make the months known.
#include <QLabel>
#include <QPushButton>
#include <QVariantMap>

#include "SendFixture.h"
#include "ToastLog.h"
#include "app/flows/FollowedWrites.h"
#include "app/flows/WriteWait.h"
#include "app/modules/nft_claim_report/NftClaimReportController.h"
#include "app/modules/nft_claim_report/NftClaimReportItemView.h"
#include "app/modules/nft_claim_report/NftClaimReportView.h"
#include "app/routing/AppRoutes.h"
#include "app/routing/ControllerRegistry.h"
#include "core/eth/ReceiptPoller.h"
#include "core/eth/Units.h"
#include "support/LossyNode.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"

namespace test_nft_claim_report_screen {

using app_test::flush;
using app_test::saveRender;
using app_test::spinUntil;
using send_test::kPin;
using send_test::units;
using testing_support::LocalNftRewards;

namespace {

// 15 February 2023, noon in UTC: the report lists up to January 2023 (the
// profile sets rewards only for recent months).
const QDateTime kToday(QDate(2023, 2, 15), QTime(12, 0), QTimeZone::utc());

qint64 utcSeconds(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
}

class NftClaimReportScreen : public send_test::SendTest
{
protected:
    NftClaimReportScreen()
    {
        NftClaimReportController::setClock([] { return kToday; }, QTimeZone::utc());
    }
    ~NftClaimReportScreen() override { NftClaimReportController::setClock({}, std::nullopt); }

    static QString idText(const BigInt &id) { return QString::fromStdString(id.str()); }

    NftClaimReportView *open(const Wallet &wallet, const QString &nftId)
    {
        nav().push(app_routes::nftClaimReport,
                   QVariantMap{{QStringLiteral("wallet"), QVariant::fromValue(wallet)}, {QStringLiteral("nftId"), nftId}});
        NftClaimReportView *view = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            view = qobject_cast<NftClaimReportView *>(nav().currentPage());
            return view && view->state() != QLatin1String("loading");
        }));
        return view;
    }

    static NftClaimReportItemView *row(NftClaimReportView *view, const QString &key) { return view->monthRow(key); }
    static NftClaimReportController *report()
    {
        return ControllerRegistry::instance().findBuilt<NftClaimReportController>();
    }

    static QString rewardsText(NftClaimReportItemView *item)
    {
        QString text;
        for (QLabel *label : item->findChild<QWidget *>(QStringLiteral("rewardAmounts"))->findChildren<QLabel *>())
            text += label->text();
        return text;
    }
};

} // namespace

TEST_F(NftClaimReportScreen, ClaimingAMonthAfterThePinFlipsOnlyItsRowAndPaysOnChain)
{
    const send_test::TestWallet w = addWallet(QStringLiteral("Member"));
    fundCoin(w.row.walletAddress, QStringLiteral("1"));
    const LocalNftRewards &rewards = net.nftRewards();
    const QString nftId = idText(rewards.addMember(w.row.walletAddress, 2, utcSeconds(2022, 9, 20)));
    // (September and October without rewards: another test needs October 2022 bare.)
    for (const QString key : {QStringLiteral("2022-11"), QStringLiteral("2022-12"), QStringLiteral("2023-1")})
        rewards.setRewards(key, LocalNftRewards::kCoinRewards, LocalNftRewards::kBrvnRewards);

    NftClaimReportView *view = open(w.row, nftId);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->state(), "lists");
    // January: the current year lists only its first month.
    ASSERT_NE(view->yearCard("2022"), nullptr);
    ASSERT_NE(view->yearCard("2023"), nullptr);
    NftClaimReportItemView *january = row(view, "2023-1");
    ASSERT_NE(january, nullptr);
    EXPECT_EQ(row(view, "2022-12"), nullptr);
    EXPECT_EQ(january->claimButton()->text(), "Claim");
    // Level 2: 2.5 BRV and 20 BRVN.
    EXPECT_EQ(rewardsText(january), "2.5000 BRV & 20.00 BRVN");

    click(view->yearCard("2022"));
    ASSERT_TRUE(spinUntil([&] { return row(view, "2022-12") != nullptr; }));
    EXPECT_NE(row(view, "2022-11"), nullptr);
    // The longest month name leaves the Reward column where the others have it.
    ASSERT_NE(row(view, "2022-9"), nullptr);
    flush();
    const auto rewardX = [&](const QString &key) {
        QWidget *amounts = row(view, key)->findChild<QWidget *>("rewardAmounts");
        return amounts->mapTo(view, QPoint(0, 0)).x();
    };
    EXPECT_EQ(rewardX("2022-9"), rewardX("2022-12"));
    EXPECT_EQ(rewardX("2022-9"), rewardX("2022-10"));
    saveRender(*window, QStringLiteral("nft_claim_report"));

    const BigInt brvnBefore = net.tokenBalance(QStringLiteral("BRVN"), w.row.walletAddress);
    NftClaimReportItemView *november = row(view, "2022-11");
    click(row(view, "2022-12")->claimButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([&] {
        NftClaimReportItemView *december = row(view, "2022-12");
        return december && december->claimButton()->text() == QLatin1String("Claimed");
    }));
    EXPECT_FALSE(row(view, "2022-12")->claimButton()->isEnabled());
    EXPECT_EQ(row(view, "2022-11"), november) << "the other rows keep their widgets";
    EXPECT_TRUE(row(view, "2022-11")->claimButton()->isEnabled());
    EXPECT_TRUE(spinUntil([this] { return topDialogTitle() == QLatin1String("NFT Reward Claim"); }));
    saveRender(*window, QStringLiteral("nft_claim_report_claimed"));

    const BigInt id(nftId.toStdString());
    EXPECT_TRUE(rewards.claimed("2022-12", id));
    EXPECT_FALSE(rewards.claimed("2022-11", id));
    EXPECT_FALSE(rewards.claimed("2023-1", id));
    EXPECT_EQ(net.tokenBalance(QStringLiteral("BRVN"), w.row.walletAddress) - brvnBefore, LocalNftRewards::kBrvnRewards[1]);

    // Opened again, the flag comes from the contract.
    pressEsc(); // the dialog
    ASSERT_TRUE(spinUntil([this] { return topDialogTitle().isEmpty(); }));
    nav().back();
    flush();
    view = open(w.row, nftId);
    ASSERT_NE(view, nullptr);
    click(view->yearCard("2022"));
    ASSERT_TRUE(spinUntil([&] { return row(view, "2022-12") != nullptr; }));
    EXPECT_EQ(row(view, "2022-12")->claimButton()->text(), "Claimed");
    EXPECT_EQ(row(view, "2022-11")->claimButton()->text(), "Claim");
}

TEST_F(NftClaimReportScreen, ARefusedClaimShowsItsErrorAndTheRowStaysClaimable)
{
    const send_test::TestWallet w = addWallet(QStringLiteral("Member"));
    fundCoin(w.row.walletAddress, QStringLiteral("1"));
    // Level 7 reads the level-3 rewards; October 2022 has none set, so the
    // contract refuses its claim.
    const QString nftId = idText(net.nftRewards().addMember(w.row.walletAddress, 7, utcSeconds(2022, 10, 1)));
    net.nftRewards().setRewards("2023-1", LocalNftRewards::kCoinRewards, LocalNftRewards::kBrvnRewards);

    NftClaimReportView *view = open(w.row, nftId);
    ASSERT_NE(view, nullptr);
    NftClaimReportItemView *january = row(view, "2023-1");
    ASSERT_NE(january, nullptr);
    EXPECT_EQ(rewardsText(january), "4.00 BRV & 40.00 BRVN");
    click(view->yearCard("2022"));
    ASSERT_TRUE(spinUntil([&] { return row(view, "2022-10") != nullptr; }));
    NftClaimReportItemView *october = row(view, "2022-10");
    EXPECT_EQ(rewardsText(october), "0.00 BRV & 0.00 BRVN");

    click(october->claimButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([] {
        ui::ToastWidget *toast = BrevaneToast::current();
        return toast && toast->message().contains(QLatin1String("no rewards for this month"));
    }));
    // The loading dialog has closed.
    EXPECT_TRUE(spinUntil([this] { return window->overlay()->top() == nullptr; }));
    EXPECT_EQ(row(view, "2022-10")->claimButton()->text(), "Claim");
    EXPECT_TRUE(row(view, "2022-10")->claimButton()->isEnabled());
    EXPECT_FALSE(net.nftRewards().claimed("2022-10", BigInt(nftId.toStdString())));
}

TEST_F(NftClaimReportScreen, AThisMonthsMintListsNothingAndAnUnreadableMintTimeEndsInAnError)
{
    const send_test::TestWallet w = addWallet(QStringLiteral("Member"));
    const QString fresh = idText(net.nftRewards().addMember(w.row.walletAddress, 1, utcSeconds(2023, 2, 3)));
    NftClaimReportView *view = open(w.row, fresh);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->state(), "empty");
    saveRender(*window, QStringLiteral("nft_claim_report_empty"));
    nav().back();
    flush();

    // A token never minted has mint time 0: there is no month to list from.
    view = open(w.row, QStringLiteral("987654321"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->state(), "error");
    EXPECT_EQ(view->findChild<QLabel *>("loadError")->text(), NftClaimReportController::kMintTimeUnread);
    saveRender(*window, QStringLiteral("nft_claim_report_error"));
}

TEST_F(NftClaimReportScreen, AClaimWhoseReceiptReportsFailureShowsTheErrorToastAndKeepsTheRow)
{
    const send_test::TestWallet w = addWallet(QStringLiteral("Member"));
    fundCoin(w.row.walletAddress, QStringLiteral("1"));
    const QString nftId = idText(net.nftRewards().addMember(w.row.walletAddress, 1, utcSeconds(2023, 1, 5)));
    net.nftRewards().setRewards("2023-1", LocalNftRewards::kCoinRewards, LocalNftRewards::kBrvnRewards);
    // The node's receipt says the claim failed.
    eth::ReceiptPoller::shared().setStatusQuery([](QString, QString) -> QCoro::Task<int> { co_return 2; });
    struct Restore
    {
        ~Restore() { eth::ReceiptPoller::shared().setStatusQuery({}); }
    } restore;

    NftClaimReportView *view = open(w.row, nftId);
    ASSERT_NE(view, nullptr);
    NftClaimReportItemView *january = row(view, "2023-1");
    ASSERT_NE(january, nullptr);
    click(january->claimButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([] {
        ui::ToastWidget *toast = BrevaneToast::current();
        return toast && toast->message() == NftClaimReportController::kClaimFailed;
    }));
    EXPECT_TRUE(spinUntil([this] { return window->overlay()->top() == nullptr; }));
    EXPECT_EQ(row(view, "2023-1")->claimButton()->text(), "Claim");
    EXPECT_TRUE(row(view, "2023-1")->claimButton()->isEnabled());
}

// Claims whose broadcast the node takes and whose answer is then lost (a
// gateway's error, no answer, another hash): each is followed under its own
// hash, the screen says so, the row turns "Claimed" with "NFT Reward Claim"
// once its receipt is in, and a tap on its button meanwhile asks nothing.
TEST_F(NftClaimReportScreen, ALostBroadcastAnswerIsFollowedNeitherFailedNorClaimedTwice)
{
    using testing_support::LossyNode;
    LossyNode node(net.chain().rpcUrl());
    reachOwnChainThrough(node.url());
    const testing_support::ShortRpcTimeout timeout;
    const send_test::TestWallet w = addWallet(QStringLiteral("Member"));
    fundCoin(w.row.walletAddress, QStringLiteral("1"));
    const LocalNftRewards &rewards = net.nftRewards();
    const QString nftId = idText(rewards.addMember(w.row.walletAddress, 2, utcSeconds(2022, 9, 20)));
    const QStringList months{QStringLiteral("2022-11"), QStringLiteral("2022-12"), QStringLiteral("2023-1")};
    for (const QString &key : months)
        rewards.setRewards(key, LocalNftRewards::kCoinRewards, LocalNftRewards::kBrvnRewards);
    NftClaimReportView *view = open(w.row, nftId);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->state(), "lists");

    int claims = 0;
    for (const LossyNode::Loss loss : testing_support::kLosses) {
        const QString key = months.at(claims);
        SCOPED_TRACE(std::string(testing_support::lossName(loss)) + " / " + key.toStdString());
        node.setLoss(loss);
        app_test::ToastLog toasts;
        click(view->findChild<QWidget *>(QStringLiteral("yearCard_") + key.left(4)));
        ASSERT_TRUE(spinUntil([&] { return row(view, key) != nullptr; }));
        const qsizetype sentBefore = node.sent().size();
        net.chain().minerStop(); // the receipt waits until the test has tapped again
        click(row(view, key)->claimButton());
        ASSERT_FALSE(answerLost(kPin, node, toasts).isEmpty()) << toasts.joined().toStdString();
        // Followed, not failed: the loading dialog stands and a tap asks nothing.
        EXPECT_FALSE(toasts.messages.contains(NftClaimReportController::kClaimFailed));
        EXPECT_TRUE(loadingOnTop());
        clickCovered(row(view, key)->claimButton());
        EXPECT_EQ(pinSheet(), nullptr);

        net.chain().minerStart();
        ASSERT_TRUE(spinUntil([this] { return topDialogTitle() == QLatin1String("NFT Reward Claim"); }))
            << toasts.joined().toStdString();
        // The rows are merged again off the UI thread, so the row turns a little after the dialog.
        EXPECT_TRUE(spinUntil([&] { return row(view, key)->claimButton()->text() == QLatin1String("Claimed"); }));
        EXPECT_EQ(node.sent().size(), sentBefore + 1);
        EXPECT_TRUE(rewards.claimed(key, BigInt(nftId.toStdString())));
        ++claims;
        pressEsc();
        ASSERT_TRUE(spinUntil([this] { return topDialogTitle().isEmpty(); }));
    }
    EXPECT_EQ(net.chain().rpc("eth_getTransactionCount", {w.row.walletAddress, "latest"}).toString(), "0x3");
}

// A claim waits in words for its receipt, a wait that can be left. Left with
// the report, it goes on: the report opened again meanwhile offers no Claim
// and says why, its end is told by a toast that names it, and the months are
// read again, the claimed one shown claimed.
TEST_F(NftClaimReportScreen, LeavingWhileAClaimIsFollowedTellsItsEndAndHoldsClaimOnReturn)
{
    const send_test::TestWallet w = addWallet(QStringLiteral("Member"));
    fundCoin(w.row.walletAddress, QStringLiteral("1"));
    const LocalNftRewards &rewards = net.nftRewards();
    const QString nftId = idText(rewards.addMember(w.row.walletAddress, 2, utcSeconds(2022, 12, 20)));
    rewards.setRewards(QStringLiteral("2023-1"), LocalNftRewards::kCoinRewards, LocalNftRewards::kBrvnRewards);
    NftClaimReportView *view = open(w.row, nftId);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(row(view, "2023-1"), nullptr);
    net.chain().minerStop();
    click(row(view, "2023-1")->claimButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    typePin(kPin);
    ASSERT_TRUE(spinUntil([] { return report()->isHeld(); }));
    const flows::HeldWrite held = *report()->held();
    ASSERT_TRUE(spinUntil([&] {
        auto *wait = topContent<ui::NoticeLoadingDialog>();
        return wait && wait->notice()->text() == flows::WriteWait::sentNote(NftClaimReportController::kClaimName, held.hash);
    }));
    QTest::keyClick(window->overlay()->top(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([this] { return window->overlay()->top() == nullptr; }));
    nav().back();
    ASSERT_TRUE(spinUntil([] { return report() == nullptr; })) << "the report's controller is gone";

    view = open(w.row, nftId);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(report()->isHeld());
    flush();
    auto *notice = view->findChild<QLabel *>(QStringLiteral("claimHeldNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), flows::heldNote(held));
    EXPECT_EQ(row(view, "2023-1")->claimButton()->text(), "Claim");
    EXPECT_FALSE(row(view, "2023-1")->claimButton()->isEnabled());

    app_test::ToastLog toasts;
    net.chain().minerStart();
    const QString told = flows::writeEndText(held.label, held.hash, eth::SentEnd::Success);
    ASSERT_TRUE(spinUntil([&] { return toasts.messages.contains(told); })) << toasts.joined().toStdString();
    EXPECT_TRUE(told.startsWith(QStringLiteral("NFT reward claim ") + held.hash.left(8)));
    ASSERT_TRUE(spinUntil([&] {
        NftClaimReportItemView *january = row(view, "2023-1");
        return january && january->claimButton()->text() == QLatin1String("Claimed");
    })) << "read again";
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(rewards.claimed("2023-1", BigInt(nftId.toStdString())));
}

} // namespace test_nft_claim_report_screen

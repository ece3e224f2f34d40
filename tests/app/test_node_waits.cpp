// What the node screen waits for outside the wallet, behind a busy service
// and a rate-limited node (HTTP 429, Retry-After: 60): every wait on the
// maker's node service says in words what it waits for, is left by Esc, a
// tap beside it or the back arrow, and ends by its bound (scaled here)
// whatever the service does; the screen's opening reads end by the same
// bound, the screen opens anyway, says what it could not read and reads it
// again when asked. What did not come is never shown as a value.
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

#include "NodeFixture.h"
#include "ToastLog.h"
#include "app/flows/ReadWait.h"
#include "app/modules/node/ServiceWait.h"
#include "app/modules/node/account/PasswordDialog.h"
#include "app/modules/node/info/NodeInfoDialog.h"
#include "app/modules/node/keys/NodeKeys.h"
#include "app/modules/node/keys/PlanDialog.h"
#include "app/modules/node/rewards/ActivateWalletDialog.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "app/modules/node/rewards/ReferralDialog.h"
#include "app/modules/node/wallets/NodeListView.h"
#include "core/common/Async.h"
#include "core/eth/TxSender.h"
#include "core/settings/InstallSettings.h"
#include "support/LimitedService.h"
#include "support/LocalNodeRewards.h"
#include "support/RateLimitedNode.h"
#include "support/ShortRateLimitWaits.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/dialogs/TrxCompleteView.h"

using app_test::flush;
using app_test::spinUntil;
using testing_support::LimitedService;
using testing_support::LocalNodeRewards;

namespace {

constexpr auto kBound = std::chrono::seconds(1);

class NodeWaitsTest : public app_test::NodeTest
{
protected:
    NodeWaitsTest() : busy(net.makerApi().origin()) {}
    ~NodeWaitsTest() override
    {
        // What the gate still holds is answered before the test goes.
        busy.limit(QString());
        busy.setHeld(false);
        spinUntil([this] { return busy.answeredCalls() == busy.limitedCalls(); });
        InstallSettings::instance().setValue(QStringLiteral("makerApiOrigin"), net.makerApi().origin());
        eth::TxSender::setWaitBound(m_usualBound);
    }
    // Every request to the service goes through the gate from here on.
    void throughTheGate() { InstallSettings::instance().setValue(QStringLiteral("makerApiOrigin"), busy.origin()); }
    void closeLayers()
    {
        while (ui::OverlayEntry *top = window->overlay()->top()) {
            top->close();
            flush();
        }
    }
    ui::NoticeLoadingDialog *waitShown() const { return topContent<ui::NoticeLoadingDialog>(); }
    QWidget *backButton() { return nav().currentPage()->findChild<QWidget *>(QStringLiteral("backButton")); }

    LimitedService busy;

private:
    std::chrono::milliseconds m_usualBound = eth::TxSender::waitBound();
};

} // namespace

// Each request of the node screen that waited under the plain loading dots:
// held by the service, its wait says what it waits for and is left at once
// (a read's late answer is dropped; a write is not withdrawn, and its
// refusal after the leave is told); held past the bound, the wait ends by
// itself and says so; refused with 429 it ends at once, worded. None of them
// shows what it would have shown had the service answered.
TEST_F(NodeWaitsTest, EveryServiceWaitIsWordedLeavableAndBounded)
{
    signInStored();
    NodeView *view = openNode();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spinUntil([this] { return controller()->totalUnclaimed().has_value(); }));
    controller()->selectNodeWallet(QStringLiteral("1"));
    const QString token = controller()->userToken();
    auto goneOn = std::make_shared<bool>(false);
    NodeRewards *rewards = controller()->rewards();
    using Leave = app_test::AppTest::Leave;
    using Flow = NodeRewards::Flow;

    struct Case
    {
        const char *name;
        QString path; // below /api/v1/
        QString note;
        QString failed; // the first sentence of its failure
        bool write;
        std::function<QCoro::Task<void>()> start;
        std::function<bool()> shown; // what it shows once the service answered
        Leave way;
    };
    const QString readFailed = QStringLiteral("%1 could not be read.");
    const Case cases[] = {
        {"sign-in code", "user/sendOTP", "Sending the sign-in code to your e-mail.", "The sign-in code could not be sent.",
         true, [this] { return controller()->sendOtp("node.user@example.com", "1", "A"); },
         [this] { return topContent<node_signin::VerifyOtpDialog>() != nullptr; }, Leave::Esc},
        {"sign-in", "user/verifyOTP", "Signing in to the node service.", "The sign-in could not be completed.", true,
         [this] { return controller()->onVerifyOTP("node.user@example.com", "123456", "1", "A"); },
         [this, token] { return controller()->userToken() != token; }, Leave::TapBeside},
        {"new node wallet", "wallet/createWallet", "Creating a new node wallet.",
         "The new node wallet could not be created.", true, [this] { return controller()->createNewWallet(); },
         [this] { return topContent<node_account::PasswordDialog>() != nullptr; }, Leave::BackArrow},
        {"node information", "geth/getNodeData", "Reading the node's information.", readFailed.arg("The node's information"),
         false, [this] { return controller()->getNodeInfo(); },
         [this] { return topContent<node_info::NodeInfoDialog>() != nullptr; }, Leave::Esc},
        {"activation check", "wallet/checkActivation", "Checking the node wallet's activation.",
         readFailed.arg("The node wallet's activation"), false,
         [rewards, goneOn] { return rewards->checkWalletIsActivate([goneOn] { *goneOn = true; }); },
         [this, goneOn] { return *goneOn || topContent<ActivateWalletDialog>() != nullptr; }, Leave::TapBeside},
        {"activation", "wallet/applyActivation", "Activating the node wallet.", "The node wallet could not be activated.",
         true, [rewards] { return rewards->onActivateWallet(Flow::Buy, LocalNodeRewards::passwordOf("1")); },
         [goneOn] { return *goneOn; }, Leave::BackArrow},
        {"refer code activation", "refer/activateReferCode", "Activating your refer code.",
         "Your refer code could not be activated.", true,
         [rewards] { return rewards->activateReferCode("LOCAL1-0001", "0xabc", LocalNodeRewards::passwordOf("1")); },
         [this] { return !controller()->showActivateReferCode(); }, Leave::Esc},
        {"referral code", "refer/setRefer", "Applying the referral code.", "The referral code could not be applied.", true,
         [rewards] { return rewards->setReferCode("LOCAL-REF-7"); },
         [this] { return topContent<ActivateWalletDialog>() != nullptr || topContent<PlanDialog>() != nullptr; },
         Leave::TapBeside},
        {"refer claim", "refer/claimReferEarn", "Claiming the referral reward.", "The referral reward could not be claimed.",
         true, [rewards] { return rewards->onClaimRefer("31"); },
         [] { return BrevaneToast::current() && BrevaneToast::current()->message() == "Refer claim successful"; },
         Leave::BackArrow},
        {"referral check", "refer/checkRefer", "Checking your referral.", readFailed.arg("Your referral"), false,
         [this] { return controller()->keys()->checkReferByCode(); },
         [this] { return topContent<ReferralDialog>() != nullptr || topContent<PlanDialog>() != nullptr; }, Leave::Esc},
        {"reward claim", "key/claimNodeRewards", "Asking the node service for the reward claim.",
         "The reward claim could not be asked for.", true,
         [rewards] { return rewards->onClaimReward(LocalNodeRewards::passwordOf("1")); },
         [this] { return topContent<ui::TrxCompleteView>() != nullptr; }, Leave::TapBeside},
    };
    throughTheGate();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        busy.limit(c.path);
        const QString refused = c.failed + QStringLiteral(" The node service asks to wait (HTTP error 429).");
        const QString hint = c.write ? node_wait::writeLeaveHint() : flows::ReadWait::leaveHint();

        // Held: in words, and left at once.
        {
            app_test::ToastLog toasts;
            busy.setHeld(true);
            const int before = busy.limitedCalls();
            async::startDetached(c.start(), QStringLiteral("test"));
            ASSERT_TRUE(spinUntil([&] { return waitShown() && busy.limitedCalls() > before; }));
            EXPECT_EQ(waitShown()->notice()->text(), c.note);
            EXPECT_EQ(waitShown()->hint()->text(), hint);
            if (c.path == QLatin1String("wallet/createWallet"))
                app_test::saveRender(*window, QStringLiteral("node_wait_new_wallet"));
            leaveWait(c.way, backButton());
            flush();
            EXPECT_EQ(waitShown(), nullptr) << "left at once";
            EXPECT_EQ(nav().currentRoute(), QStringLiteral("/node"));
            busy.setHeld(false);
            ASSERT_TRUE(spinUntil([&] { return busy.answeredCalls() == busy.limitedCalls(); }));
            if (c.write) // not withdrawn: what became of it is told
                EXPECT_TRUE(spinUntil([&] { return toasts.messages.contains(refused); })) << toasts.joined().toStdString();
            flush();
            EXPECT_EQ(toasts.messages.contains(refused), c.write) << toasts.joined().toStdString();
            EXPECT_FALSE(c.shown());
            closeLayers();
        }
        // Held past the bound: ends by itself, saying so.
        {
            app_test::ToastLog toasts;
            const std::chrono::milliseconds usual = eth::TxSender::waitBound();
            eth::TxSender::setWaitBound(kBound);
            const auto restore = qScopeGuard([usual] { eth::TxSender::setWaitBound(usual); });
            busy.setHeld(true);
            async::startDetached(c.start(), QStringLiteral("test"));
            const QString unanswered = c.failed + QStringLiteral(" No answer from the node service within 1 s.");
            EXPECT_TRUE(spinUntil([&] { return toasts.messages.contains(unanswered) && !waitShown(); }))
                << toasts.joined().toStdString();
            EXPECT_FALSE(c.shown());
            busy.setHeld(false);
            ASSERT_TRUE(spinUntil([&] { return busy.answeredCalls() == busy.limitedCalls(); }));
            closeLayers();
        }
        // Refused at once: ends at once, worded.
        {
            app_test::ToastLog toasts;
            async::startDetached(c.start(), QStringLiteral("test"));
            EXPECT_TRUE(spinUntil([&] { return toasts.messages.contains(refused) && !waitShown(); }))
                << toasts.joined().toStdString();
            EXPECT_FALSE(c.shown());
            closeLayers();
        }
        EXPECT_EQ(controller()->userToken(), token) << "still signed in";
    }
}

// The opening behind a node whose rate limit asks for a minute (its chain id)
// and a service that refuses the node wallets' list the same way: the
// loading page says what it reads, the reads end, and the screen opens
// saying what it could not read, with no count and no empty list for the
// list it did not read. Read again with both held past the (scaled) bound, they end by it;
// once the limits are lifted, "Read again" reads them and the line goes.
TEST_F(NodeWaitsTest, TheOpeningBehindRateLimitsOpensAnywayAndReadsAgain)
{
    using testing_support::RateLimitedNode;
    // The node's minute passes in a moment: its gate is open again for the later reads.
    const testing_support::ShortRateLimitWaits shortWaits;
    RateLimitedNode node(net.chain().rpcUrl(), RateLimitedNode::method("eth_chainId"));
    node.setHeld(true);
    const auto answerHeld = qScopeGuard([&node] {
        node.setLimited(false);
        node.setHeld(false);
        spinUntil([&node] { return node.passedHeld() + node.answeredLimits() == node.limitedCalls(); });
    });
    reachOwnChainThrough(node.url());
    signInStored();
    throughTheGate();
    busy.limit(QStringLiteral("wallet/getWallets"));
    busy.setHeld(true);
    openWindow();
    nav().push(QStringLiteral("/node"));
    flush();
    auto *view = qobject_cast<NodeView *>(nav().currentPage());
    ASSERT_NE(view, nullptr);

    ASSERT_TRUE(spinUntil([&] { return node.limitedCalls() > 0; }));
    EXPECT_EQ(view->state(), QStringLiteral("loading"));
    EXPECT_EQ(view->openingNote()->text(), QStringLiteral("Reading the network."));
    app_test::saveRender(*window, QStringLiteral("node_opening_reads_the_network"));
    node.setHeld(false);
    ASSERT_TRUE(spinUntil([&] { return busy.limitedCalls() > 0; }));
    EXPECT_EQ(view->openingNote()->text(), QStringLiteral("Reading your node wallets."));
    busy.setHeld(false);
    ASSERT_TRUE(spinUntil([&] { return view->state() == QStringLiteral("signedIn"); }));
    flush();
    EXPECT_TRUE(view->readProblem()->isVisible());
    EXPECT_EQ(view->readProblemText()->text(),
              QStringLiteral("The network could not be read. The node kept asking to wait (HTTP error 429 (Too Many "
                             "Requests)). Your node wallets could not be read. The node service asks to wait (HTTP "
                             "error 429)."));
    EXPECT_TRUE(view->readAgainButton()->isVisible());
    EXPECT_EQ(controller()->nodeService(), nullptr);
    // Not read is not none: no counts, no "Node Not Found", no pane waiting in vain.
    EXPECT_EQ(view->listPane()->activeCount()->text(), QStringLiteral("-"));
    EXPECT_EQ(view->listPane()->inactiveCount()->text(), QStringLiteral("-"));
    EXPECT_TRUE(view->listPane()->showsEmpty());
    EXPECT_EQ(view->listPane()->emptyText(), QStringLiteral("Your node wallets could not be read."));
    EXPECT_EQ(view->listPane()->totalText(), QStringLiteral("-"));
    EXPECT_FALSE(view->walletPane()->isVisible());
    app_test::saveRender(*window, QStringLiteral("node_opening_not_read"));

    // Held past the bound: the reads again end by it, and say so.
    {
        const std::chrono::milliseconds usual = eth::TxSender::waitBound();
        eth::TxSender::setWaitBound(kBound);
        const auto restore = qScopeGuard([usual] { eth::TxSender::setWaitBound(usual); });
        node.setHeld(true);
        busy.setHeld(true);
        click(view->readAgainButton());
        EXPECT_EQ(view->readProblemText()->text(), QStringLiteral("Reading the network."));
        EXPECT_FALSE(view->readAgainButton()->isVisible());
        ASSERT_TRUE(spinUntil([&] { return view->readAgainButton()->isVisible(); }));
        EXPECT_TRUE(view->readProblemText()->text().startsWith(QStringLiteral("The network could not be read. ")));
        EXPECT_TRUE(view->readProblemText()->text().endsWith(
            QStringLiteral("Your node wallets could not be read. No answer from the node service within 1 s.")))
            << view->readProblemText()->text().toStdString();
        EXPECT_EQ(view->listPane()->activeCount()->text(), QStringLiteral("-"));
        node.setHeld(false);
        busy.setHeld(false);
        ASSERT_TRUE(spinUntil([&] { return node.passedHeld() + node.answeredLimits() == node.limitedCalls(); }));
        ASSERT_TRUE(spinUntil([&] { return busy.answeredCalls() == busy.limitedCalls(); }));
    }

    // Lifted: read again, and the line goes.
    node.setLimited(false);
    busy.limit(QString());
    click(view->readAgainButton());
    ASSERT_TRUE(spinUntil([&] { return !view->readProblem()->isVisible(); }));
    EXPECT_NE(controller()->nodeService(), nullptr);
    EXPECT_TRUE(controller()->walletsRead());
    EXPECT_FALSE(controller()->nodeWallets().isEmpty());
    EXPECT_FALSE(view->listPane()->showsEmpty());
    EXPECT_NE(view->listPane()->activeCount()->text(), QStringLiteral("-"));
}

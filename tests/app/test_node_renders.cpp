// Offscreen pictures of the node screen signed out and signed in, of its
// sign-in dialogs, the node information and a new wallet's password,
// written to build/renders/ so a person can look at them.
#include <QAbstractButton>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

#include "NodeFixture.h"
#include "app/modules/node/account/PasswordDialog.h"
#include "app/modules/node/info/NodeInfoDialog.h"
#include "app/modules/node/rewards/ClaimRewardView.h"
#include "app/modules/node/signin/OtpEntry.h"
#include "app/modules/node/wallets/NodeListItem.h"
#include "app/modules/node/wallets/NodeListView.h"
#include "app/modules/node/wallets/NodePaneParts.h"
#include "app/modules/node/wallets/NodeWalletView.h"
#include "core/settings/InstallSettings.h"
#include "support/HttpFake.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/VisibleRowsView.h"

using app_test::saveRender;
using app_test::spinUntil;

namespace {
using NodeRenders = app_test::NodeTest;
} // namespace

TEST_F(NodeRenders, SignedOutScreenAndTheSignInDialogs)
{
    NodeView *view = openNode();
    ASSERT_NE(view, nullptr);
    saveRender(*window, QStringLiteral("node_signed_out"));

    click(view->connectButton());
    auto *send = topContent<node_signin::SendOtpDialog>();
    ASSERT_NE(send, nullptr);
    ASSERT_TRUE(captchaShown());
    send->emailField()->setFocus();
    QTest::keyClicks(send->emailField(), QStringLiteral("node.user@example.com"));
    QTest::keyClicks(send->captchaField(), captchaAnswer());
    saveRender(*window, QStringLiteral("node_send_otp"));

    // The service's refusal in the captcha box, and the e-mail's error line.
    testing_support::HttpFake other;
    InstallSettings::instance().setValue(QStringLiteral("makerApiOrigin"), other.origin());
    other.route("/api/v1/verify/getCaptcha", testing_support::HttpFake::Reply::json(
                                                 QJsonObject{{"status", false}, {"message", "Too many captcha requests"}}));
    click(send->captchaBox()->refreshButton());
    ASSERT_TRUE(spinUntil([&] { return send->captchaBox()->state() == QStringLiteral("error"); }));
    send->emailField()->clear();
    QTest::keyClicks(send->emailField(), QStringLiteral("node.user@"));
    saveRender(*window, QStringLiteral("node_send_otp_errors"));
    send->closeLayer();

    InstallSettings::instance().setValue(QStringLiteral("makerApiOrigin"), net.makerApi().origin());
    controller()->onVerify(QStringLiteral("node.user@example.com"));
    auto *verify = topContent<node_signin::VerifyOtpDialog>();
    ASSERT_NE(verify, nullptr);
    ASSERT_TRUE(captchaShown());
    verify->otpEntry()->setFocus();
    QTest::keyClicks(verify->otpEntry(), QStringLiteral("4821"));
    saveRender(*window, QStringLiteral("node_verify_otp"));
}

// Signed in with the profile's node wallets (the second expired and
// stopped, selected), the information dialog and a new wallet's password.
TEST_F(NodeRenders, SignedInScreenInformationAndPasswordDialogs)
{
    signInStored();
    NodeView *view = openNode();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spinUntil([&] { return controller()->totalUnclaimed().has_value(); }));
    saveRender(*window, QStringLiteral("node_signed_in"));
    // The QR code is one size whichever wallet shows, running, expired (with
    // "Renew Key") or without a key, and the lines under it are not squeezed.
    node_panes::NodeWalletView *pane = view->walletPane();
    const auto qrSize = [pane] {
        app_test::flush();
        return pane->qrBox()->size();
    };
    const QSize running = qrSize();
    EXPECT_GE(running.height(), 150);
    const int gapBelow = pane->statusRow()->y() - pane->qrBox()->geometry().bottom();
    controller()->selectNodeWallet(QStringLiteral("2"));
    EXPECT_EQ(qrSize(), running);
    EXPECT_EQ(pane->statusRow()->y() - pane->qrBox()->geometry().bottom(), gapBelow);
    EXPECT_TRUE(pane->renewButton()->isVisible());
    EXPECT_LE(pane->renewButton()->geometry().bottom(), pane->height());
    saveRender(*window, QStringLiteral("node_signed_in_expired"));
    controller()->selectNodeWallet(QString::number(testing_support::LocalNode::kUnactivatedWallet));
    EXPECT_EQ(qrSize(), running);
    saveRender(*window, QStringLiteral("node_signed_in_without_key"));
    auto *claims = view->findChild<ClaimRewardView *>();
    ASSERT_NE(claims, nullptr);
    claims->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(spinUntil([&] { return !claims->referItems().isEmpty(); }));
    saveRender(*window, QStringLiteral("node_refer_report_in_window"));
    claims->tabs()->setCurrentIndex(0);

    controller()->selectNodeWallet(QStringLiteral("1"));
    run(controller()->getNodeInfo());
    ASSERT_NE(topContent<node_info::NodeInfoDialog>(), nullptr);
    saveRender(*window, QStringLiteral("node_info_dialog"));
    click(inTopLayer<QAbstractButton>(QStringLiteral("closeButton")));

    controller()->passwordDialog(QStringLiteral("Lp#003a1b2c3d4e5f6g7"));
    auto *password = topContent<node_account::PasswordDialog>();
    ASSERT_NE(password, nullptr);
    click(password->agreeRow());
    saveRender(*window, QStringLiteral("node_password_dialog"));
}

// The window at its one size, 1000 x 600: the first node wallet's long claim
// history scrolled to its end, and the list's locations; every card and
// line fits its pane.
TEST_F(NodeRenders, LongClaimHistoryScrolledDownAndTheLocationsFit)
{
    signInStored();
    NodeView *view = openNode();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spinUntil([&] { return controller()->totalUnclaimed().has_value(); }));
    EXPECT_EQ(window->size(), QSize(1000, 600));
    auto *history = view->findChild<PaginationListView *>();
    ASSERT_NE(history, nullptr);
    QScrollBar *bar = history->scrollArea()->verticalScrollBar();
    ASSERT_TRUE(spinUntil([&] {
        bar->setValue(bar->maximum());
        return history->state() == QStringLiteral("end");
    }));
    app_test::flush();
    bar->setValue(bar->maximum());
    app_test::flush();
    saveRender(*window, QStringLiteral("node_claim_history_scrolled"));

    const int room = history->scrollArea()->viewport()->width();
    ASSERT_EQ(history->items().size(), int(net.node().rewards().payments(QStringLiteral("1")).size()));
    for (QWidget *item : history->items()) {
        EXPECT_LE(item->geometry().right(), room);
        for (QLabel *cell : item->findChildren<QLabel *>())
            EXPECT_GE(cell->contentsRect().width(), cell->fontMetrics().horizontalAdvance(cell->text()))
                << cell->text().toStdString();
    }
    const QList<node_panes::NodeListItem *> rows = view->listPane()->items();
    ASSERT_FALSE(rows.isEmpty());
    auto *location = rows.first()->findChild<node_panes::ElidedLine *>(QStringLiteral("nodeLocation"));
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->text(), QStringLiteral("Loopback, Local, ZZ"));
    EXPECT_EQ(location->shownText(), location->text());
    saveRender(*view->listPane(), QStringLiteral("node_location_pane"));
}

// The refer report at the window's one size, 1000 x 600, with long names,
// prices and positions: every card stays inside the window, and each text
// is whole, wrapped or cut with an ellipsis.
TEST_F(NodeRenders, TheReferReportWithLongTextsFitsTheWindow)
{
    const QJsonArray before = net.node().rewards().referNodes();
    // The network is shared by the tests after this one: its referred nodes
    // are given back even when an assertion ends this one early.
    const auto restore = qScopeGuard([&] { net.node().rewards().setReferral(net.node().rewards().refer(), before); });
    QJsonArray nodes;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < 120; ++i)
        nodes.append(QJsonObject{
            {"nodeID", 900 + i},
            {"nodeName", i % 2
                             ? QStringLiteral("Referred node with a very long name that the service sent as it is %1").arg(i)
                             : QStringLiteral("Referrednodewhosenamehasnoblankatallanditgoesonandon%1").arg(i)},
            {"nodePrice", i % 3 ? QStringLiteral("123456789012345678901234567890.123456789") : QStringLiteral("10")},
            {"nodeBuyTime", QString::number(now - (120 - i) * 86400)},
            {"nodeClaim", i % 4 == 0 ? "true" : "false"}});
    net.node().rewards().setReferral(net.node().rewards().refer(), nodes);
    signInStored();
    NodeView *view = openNode();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(window->size(), QSize(1000, 600));
    auto *claims = view->findChild<ClaimRewardView *>();
    ASSERT_NE(claims, nullptr);
    claims->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(
        spinUntil([&] { return claims->referRows().rowCount() == nodes.size() && !claims->referItems().isEmpty(); }));
    app_test::flush();
    auto *notice = claims->findChild<ui::MainCard *>();
    ASSERT_NE(notice, nullptr);
    // Read anew at each look: on a loaded machine the notice may not have its
    // final width yet when the rows arrive.
    const auto noticeRightEdge = [&] { return notice->mapTo(window.get(), notice->rect().topRight()).x(); };
    // The last rows too: the longest position numbers.
    for (const bool end : {false, true}) {
        if (end) {
            QScrollBar *bar = claims->findChild<ui::VisibleRowsView *>(QStringLiteral("referList"))->verticalScrollBar();
            bar->setValue(bar->maximum());
            app_test::flush();
        }
        // Inside the window, not against its edge: where the notice above
        // ends (waited for: the rows in sight are made a few per turn).
        const auto rightEdges = [&] {
            QList<int> edges;
            for (QWidget *item : claims->referItems())
                if (item->isVisible())
                    edges << item->mapTo(window.get(), item->rect().topRight()).x();
            return edges;
        };
        EXPECT_TRUE(spinUntil([&] {
            const QList<int> edges = rightEdges();
            return !edges.isEmpty() && edges == QList<int>(edges.size(), noticeRightEdge());
        })) << "the notice ends at "
            << noticeRightEdge() << ", the first row at " << (rightEdges().isEmpty() ? -1 : rightEdges().first());
        EXPECT_LT(noticeRightEdge(), window->width() - 1);
        saveRender(*window, end ? QStringLiteral("node_refer_report_long_texts_end")
                                : QStringLiteral("node_refer_report_long_texts"));
        for (QWidget *item : claims->referItems()) {
            if (!item->isVisible())
                continue;
            for (QLabel *cell : item->findChildren<QLabel *>())
                EXPECT_TRUE(cell->wordWrap()
                            || cell->contentsRect().width() >= cell->fontMetrics().horizontalAdvance(cell->text()))
                    << cell->text().toStdString();
            auto *name = item->findChild<node_panes::ElidedLine *>(QStringLiteral("referName"));
            ASSERT_NE(name, nullptr);
            EXPECT_TRUE(name->shownText().endsWith(QChar(0x2026))) << name->text().toStdString();
            auto *price = item->findChild<node_panes::ElidedLine *>(QStringLiteral("referPrice"));
            ASSERT_NE(price, nullptr);
            EXPECT_TRUE(price->shownText() == price->text() || price->shownText().endsWith(QChar(0x2026)));
            EXPECT_EQ(price->text().size() > 10, price->shownText() != price->text()) << price->text().toStdString();
            // The price gives way to the claim button, never runs under it.
            auto *claim = item->findChild<QPushButton *>(QStringLiteral("referClaim"));
            ASSERT_NE(claim, nullptr);
            EXPECT_LT(price->geometry().right(), claim->x());
            EXPECT_LE(claim->geometry().right(), item->width() - 1);
        }
    }
}

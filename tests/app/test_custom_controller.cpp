// The base controller: the chain list, opening links, and the three shared
// dialogs driven through their widgets.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include "AppFixture.h"
#include "app/modules/home/HomeController.h"
#include "app/routing/ControllerRegistry.h"
#include "core/decimal/Big.h"
#include "core/settings/InstallSettings.h"
#include "support/LogCapture.h"
#include "ui/dialogs/ReceiveView.h"
#include "ui/dialogs/SendConfirmationView.h"
#include "ui/dialogs/TrxCompleteView.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/QrCodeView.h"
#include "ui/widgets/TapArea.h"

namespace test_custom_controller {

using app_test::flush;
using app_test::LinkRecorder;

namespace {

// Has the shape of a transaction hash: the prefix plus 64 hex digits, 66 characters in all. The
// shape matters because the dialog enables its explorer button for a hash and disables it for
// other text.
const QString kHash = QStringLiteral("0x") + QString(64, QLatin1Char('a'));
const QString kAddress = QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94");

// A controller as a subclass has it right after construction, before its
// init step has loaded any chain.
struct FreshController : CustomController
{};

class CustomControllerTest : public app_test::StoreAppTest
{
protected:
    CustomControllerTest()
    {
        // The setting and the chain row get different hosts, so the host of an opened link tells
        // which source it came from. Both are written before the window opens and the route is
        // pushed, because the controller loads its chains during init and would otherwise hold the
        // old URL.
        InstallSettings::instance().setValue(QStringLiteral("mainnetExplorerUrl"),
                                             QStringLiteral("https://setting.example"));
        exec(QStringLiteral("UPDATE chain SET blockExplorerUrl = 'https://first.example' WHERE id = 1"));
        openWindow();
        nav().push(QStringLiteral("/home"));
        // The registry can find the controller only after the push of /home has created it, so
        // this lookup has to follow the navigation.
        controller = ControllerRegistry::instance().find<HomeController>();
        flush();
    }

    // Null when no overlay is open; the tests compare against that to prove a dialog has closed.
    ui::OverlayEntry *top() const { return window->overlay()->top(); }
    template <typename View>
    View *topView() const
    {
        // Gives null both when nothing is open and when the top overlay holds another kind of
        // view, so one null check covers a missing dialog and a wrong one.
        return top() ? qobject_cast<View *>(top()->content()) : nullptr;
    }

    // A borrowed pointer taken from the registry; the fixture never deletes it.
    HomeController *controller = nullptr;
    LinkRecorder links;
};

} // namespace

TEST_F(CustomControllerTest, LoadsTheNonDebugChainsAtInit)
{
    QStringList ids;
    for (const Chain &chain : controller->chains())
        ids << chain.chainId;
    // The list comparison also fixes the order, so 9898 has to come before 137.
    EXPECT_EQ(ids, (QStringList{"9898", "137"}));
    EXPECT_EQ(controller->dbController(), db.get());
}

TEST_F(CustomControllerTest, TransactionCompleteLinksToTheRightExplorer)
{
    // Declared outside the table because the table keeps a pointer to it and uses it in the loop.
    FreshController fresh;
    // The cases run down the order of precedence: a URL passed by the caller wins, then the loaded
    // chain's explorer, and the install setting serves when no chain is loaded.
    const struct
    {
        CustomController *from;
        std::optional<QString> argument;
        QString expected;
    } cases[] = {
        {controller, QStringLiteral("https://bridge.example"), "https://bridge.example/tx/" + kHash},
        {controller, std::nullopt, "https://first.example/tx/" + kHash},
        {&fresh, std::nullopt, "https://setting.example/tx/" + kHash},
    };
    for (const auto &c : cases) {
        // The recorder keeps adding to its list, so it is emptied for the equality check below to
        // see this case's link alone.
        links.opened.clear();
        c.from->onTrxCompleteDialog(QStringLiteral("Swap Successful"), kHash, {.blockExplorerUrl = c.argument});
        auto *view = topView<ui::TrxCompleteView>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("note"))->text(), ui::TrxCompleteView::defaultNote());
        click(view->explorerButton());
        EXPECT_EQ(links.opened, QList<QUrl>{QUrl(c.expected)});
        EXPECT_EQ(topView<ui::TrxCompleteView>(), view) << "the dialog stays open";
        // Opening the link leaves the dialog up, so each round closes its own before the next one
        // is shown.
        top()->close();
        flush();
    }
}

TEST_F(CustomControllerTest, TransactionCompleteBackKeyAndCloseIcon)
{
    // The callback counts through a reference to this local, which is why the first dialog is
    // closed before the test goes on.
    int backs = 0;
    controller->onTrxCompleteDialog(
        QStringLiteral("Stake cancelled successfully"), kHash,
        {.canPop = false, .content = QStringLiteral("Stake cancelled."), .onBack = [&backs] { ++backs; }});
    auto *view = topView<ui::TrxCompleteView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("note"))->text(), QStringLiteral("Stake cancelled."));
    // Escape plays the part of the back key. With canPop false it must neither close the dialog
    // nor, as the count of exactly one after the icon click shows, run onBack.
    pressEsc();
    EXPECT_EQ(topView<ui::TrxCompleteView>(), view) << "canPop false: the back key leaves it open";
    click(view->findChild<QWidget *>(QStringLiteral("closeButton")));
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(topView<ui::TrxCompleteView>(), view) << "onBack decides; it did not close the dialog";
    top()->close();
    flush();

    // Plain: the back key closes it, and so does the close icon; a value
    // that is no transaction hash gets no explorer link.
    controller->onTrxCompleteDialog(QStringLiteral("Claim Successful"), QStringLiteral("Error: nonce too low"));
    EXPECT_FALSE(topView<ui::TrxCompleteView>()->explorerButton()->isEnabled());
    pressEsc();
    EXPECT_EQ(top(), nullptr);
    controller->onTrxCompleteDialog(QStringLiteral("Claim Successful"), kHash);
    click(topView<ui::TrxCompleteView>()->findChild<QWidget *>(QStringLiteral("closeButton")));
    EXPECT_EQ(top(), nullptr);
}

TEST_F(CustomControllerTest, OpensOnlyWebLinks)
{
    // Must exist before the first call, since it can only hold messages logged during its
    // lifetime.
    testing_support::LogCapture log;
    const struct
    {
        const char *text;
        bool opened;
    } cases[] = {
        {"https://polygonscan.com/tx/0xab", true},
        {"http://127.0.0.1:8080/page", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"ftp://files.example/x", false},
        {"https://", false},
        {"not a link at all", false},
        {"", false},
    };
    for (const auto &c : cases) {
        links.opened.clear();
        CustomController::openLinks(QString::fromUtf8(c.text));
        EXPECT_EQ(links.opened.size(), c.opened ? 1 : 0) << c.text;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Open Link :: not an http(s) address, ignored: file:///etc/passwd")));
}

TEST_F(CustomControllerTest, SendConfirmation)
{
    int confirms = 0;
    controller->sendConfirmationBS(
        window.get(), QStringLiteral("1"), QStringLiteral("0.000021"), kAddress, [&confirms] { ++confirms; },
        QStringLiteral("BRV"), QStringLiteral("0x00000000000000000000000000000000000000e1"), QStringLiteral("USDT"));
    auto *view = topView<ui::SendConfirmationView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->headline()->text(), QStringLiteral("1 USDT"));
    QStringList rows;
    for (ui::AmountView *amount : view->rowAmounts())
        rows << amount->texts().join(QLatin1Char('|'));
    // A small fraction is drawn in pieces: integer part with its point, a zero, how many zeros
    // follow the point, then the remaining digits. 0.000021 has four zeros before 21, giving
    // 0.|0|4|21, and the total 1.000021 gives 1.|0|4|21.
    EXPECT_EQ(rows, (QStringList{"1.00", "0.|0|4|21", "1.|0|4|21"}));
    EXPECT_GE(view->headline()->font().pixelSize(), ui::SendConfirmationView::kMinHeadlinePx);
    EXPECT_LE(view->headline()->fontMetrics().horizontalAdvance(view->headline()->text()), view->headline()->width())
        << "the headline shrinks to fit on one line";

    click(view->confirmButton());
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(topView<ui::SendConfirmationView>(), view) << "onConfirm closes it when it goes on";
    // The point near the window's corner lies outside the dialog, and the click goes to the window
    // itself so that normal event delivery decides what receives it.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    flush();
    EXPECT_EQ(topView<ui::SendConfirmationView>(), view) << "a tap outside does not close it";
    click(view->findChild<ui::Header *>()->backButton());
    EXPECT_EQ(top(), nullptr);

    // An amount that is not a number shows an error instead of a dialog.
    controller->sendConfirmationBS(
        window.get(), QStringLiteral("1,5"), QStringLiteral("0"), kAddress, [] {}, QStringLiteral("BRV"), kAddress,
        QStringLiteral("BRV"));
    EXPECT_EQ(top(), nullptr);
    ASSERT_NE(BrevaneToast::current(), nullptr);
    EXPECT_EQ(BrevaneToast::current()->message(), QStringLiteral("Invalid amount"));
}

// The headline is the amount as given; the fee and the total never read
// below what is paid, where the amount display would cut a small fee off,
// and both are rounded the one way: the same fee reads the same in its row
// and in the total, and a total reads as its amount and its fee.
TEST_F(CustomControllerTest, SendConfirmationFigures)
{
    // Compressed figures keep at most four digits after the zeros and round up: 0.00010341 leaves
    // 10341, which becomes 1035 where nearest rounding would give 1034. A carry can shorten the
    // run of zeros: 0.0000999999 has four, but rounds to 0.0001000, drawn as three zeros and 1000.
    // Plain figures round up too: 1.2345 plus 0.000042 is 1.234542 and reads 1.2346.
    const struct
    {
        const char *amount, *fee;
        bool sameCoin;
        const char *headline;
        const char *feeRow;
        // One summed line when fee and amount share a coin; otherwise two lines, the fee first and
        // the amount second, since different coins cannot be added.
        QStringList total; // the total's lines as drawn
    } cases[] = {
        {"1.2345", "0.000042", true, "1.2345 BRV", "0.|0|4|42", {"1.2346"}},
        {"1.2345", "0", true, "1.2345 BRV", "0.00", {"1.2345"}},
        {"0.000200000000000000", "0.0001", true, "0.0002 BRV", "0.|0|3|1", {"0.|0|3|3"}},
        {"1", "0.0000999999", true, "1 BRV", "0.|0|3|1000", {"1.|0|3|1000"}},
        {"5.", "0.00001234", true, "5 BRV", "0.|0|4|1234", {"5.|0|4|1234"}},
        {"15", "0.000053491", true, "15 BRV", "0.|0|4|5350", {"15.|0|4|5350"}},
        {"10.5", "0.00012345", false, "10.5 USDT", "0.|0|3|1235", {"0.|0|3|1235", "10.5"}},
        {"1", "0.00010341", false, "1 USDT", "0.|0|3|1035", {"0.|0|3|1035", "1.00"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.headline);
        controller->sendConfirmationBS(
            window.get(), c.amount, c.fee, kAddress, [] {}, QStringLiteral("BRV"), kAddress,
            c.sameCoin ? QStringLiteral("BRV") : QStringLiteral("USDT"), c.sameCoin);
        auto *view = topView<ui::SendConfirmationView>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->headline()->text(), c.headline);
        // Index 0 is the amount row, 1 the fee row, and everything from 2 on belongs to the total.
        const QList<ui::AmountView *> amounts = view->rowAmounts();
        EXPECT_EQ(amounts.at(1)->texts().join(QLatin1Char('|')), c.feeRow);
        QStringList total;
        for (qsizetype i = 2; i < amounts.size(); ++i)
            total << amounts.at(i)->texts().join(QLatin1Char('|'));
        EXPECT_EQ(total, c.total);
        // What the first total line reads, as a number, covers what is paid in its coin.
        const AmountDisplay shown = amounts.at(2)->display();
        // Turns the compressed pieces back into a plain decimal by writing the zeros out: "1.",
        // three zeros and "1000" become 1.0001000, which covers the 1.0000999999 paid.
        const Big drawn(shown.compressed ? shown.integerWithPoint + QString(shown.zeroCount, QLatin1Char('0')) + shown.digits
                                         : shown.text);
        // With two coins the first total line carries the fee alone, so it is measured against the
        // fee and not the sum.
        const Big paid = c.sameCoin ? Big(c.amount).add(Big(c.fee)) : Big(c.fee);
        EXPECT_TRUE(drawn.gte(paid)) << drawn.toString().toStdString();
        top()->close();
        flush();
    }
}

TEST_F(CustomControllerTest, ReceiveDetail)
{
    controller->receiveDetail(window.get(), kAddress);
    auto *view = topView<ui::ReceiveView>();
    ASSERT_NE(view, nullptr);
    // The short form keeps the first five characters, prefix included, and the last five.
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("shortAddress"))->text(), QStringLiteral("0x985...eda94"));

    // The QR code: a finder pattern (7 x 7 ring with a 3 x 3 core) in three corners.
    ui::QrCodeView *qr = view->qrCode();
    const int n = qr->moduleCount();
    // 21 modules is the side of the smallest standard QR code; stopping below that also keeps the
    // corner offsets in range.
    ASSERT_GE(n, 21);
    // Each point is the top left module of a finder pattern, given as column then row.
    for (const QPoint corner : {QPoint(0, 0), QPoint(n - 7, 0), QPoint(0, n - 7)}) {
        for (int i = 0; i < 7; ++i) {
            EXPECT_TRUE(qr->isDark(corner.x() + i, corner.y()));
            EXPECT_TRUE(qr->isDark(corner.x(), corner.y() + i));
        }
        // One step in diagonally is the light gap between ring and core; three steps in is the
        // centre of the core.
        EXPECT_FALSE(qr->isDark(corner.x() + 1, corner.y() + 1));
        EXPECT_TRUE(qr->isDark(corner.x() + 3, corner.y() + 3));
    }
    // These are the middle of the right edge, the centre and the bottom left module of a would-be
    // pattern. Data may darken some of them, so the check fails only when all three are dark.
    EXPECT_FALSE(qr->isDark(n - 1, n - 7 + 3) && qr->isDark(n - 4, n - 4) && qr->isDark(n - 7, n - 1))
        << "no finder pattern in the fourth corner";

    // Emptied first so that text left from earlier cannot satisfy the check after the click.
    QGuiApplication::clipboard()->clear();
    click(view->addressChip());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kAddress);
    ASSERT_NE(BrevaneToast::current(), nullptr);
    EXPECT_EQ(BrevaneToast::current()->message(), QStringLiteral("Wallet address copied to clipboard"));
    EXPECT_EQ(topView<ui::ReceiveView>(), view) << "copying leaves the dialog open";

    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    flush();
    EXPECT_EQ(top(), nullptr) << "a tap outside closes it";
}

} // namespace test_custom_controller

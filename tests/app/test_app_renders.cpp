// Offscreen pictures of the app shell's screens and shared dialogs, written
// to build/renders/ so a person can look at them.
#include "AppFixture.h"
#include "app/modules/home/HomeController.h"
#include "app/modules/splash/SplashController.h"
#include "app/routing/ControllerRegistry.h"
#include "core/storage/PinStore.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/dialogs/Flickr.h"
#include "ui/pin/PasswordManager.h"
#include "ui/pin/PinSheets.h"

#include <functional>

using app_test::flush;
using app_test::saveRender;

namespace {

// Adds to the store-backed fixture a way to hold the loading dots still, so that a picture doesn't
// depend on the moment it is taken.
class AppRenders : public app_test::StoreAppTest
{
protected:
    void freezeDots()
    {
        // The search covers the whole widget tree as it stands now. Dots created later are missed,
        // so the tests call this after flush() and right before saveRender().
        for (ui::Flickr *dots : window->findChildren<ui::Flickr *>())
            dots->setClock(0.25);
    }
};

} // namespace

TEST_F(AppRenders, SplashAndItsPinSheet)
{
    // The wallet row and the PIN are stored before the splash opens, since navigate() below is
    // expected to end at a PIN sheet.
    run(db->addNewWallet(QStringLiteral("Main"), QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94"),
                         QStringLiteral("m"), QStringLiteral("k"), QStringLiteral("p")));
    ASSERT_EQ(run(PinStore::storePin(QStringLiteral("123456"))), QString());
    PasswordManager::instance().setStoredPinSource(&PinStore::readPin);
    // An hour's delay keeps the splash on screen while its picture is taken.
    SplashController::setDelay(std::chrono::hours(1));
    openWindow();
    nav().push(QStringLiteral("/splash"));
    flush();
    freezeDots();
    saveRender(*window, QStringLiteral("splash"));

    auto *splash = ControllerRegistry::instance().find<SplashController>();
    // With the pending timer stopped and the delay at zero, the direct navigate() call is what
    // moves the splash on, without the hour's wait.
    splash->timer()->stop();
    SplashController::setDelay(std::chrono::milliseconds(0));
    splash->navigate();
    ASSERT_TRUE(app_test::spinUntil([this] { return window->overlay()->top() != nullptr; }));
    auto *sheet = qobject_cast<ui::PinSheet *>(window->overlay()->top()->content());
    ASSERT_NE(sheet, nullptr);
    // Two digits of the six-digit PIN show the pad partly filled and leave the entry unfinished.
    sheet->typeDigit(QStringLiteral("1"));
    sheet->typeDigit(QStringLiteral("2"));
    flush();
    freezeDots();
    saveRender(*window, QStringLiteral("splash_pin"));
}

TEST_F(AppRenders, SharedTransactionDialogs)
{
    openWindow();
    nav().push(QStringLiteral("/home"));
    auto *home = ControllerRegistry::instance().find<HomeController>();
    const QString address = QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94");

    // Widths in %w of the shorter side (6 px in the 1000 x 600 window):
    // the receive dialog keeps 62 %w on either side, the send confirmation
    // is 54 %w wide.
    ASSERT_EQ(window->size(), QSize(1000, 600));
    home->receiveDetail(window.get(), address);
    flush();
    // 62 x 6 px = 372 px on either side, which leaves a dialog 256 px wide.
    EXPECT_EQ(window->overlay()->top()->contentRect().width(), 1000 - 2 * 372);
    saveRender(*window, QStringLiteral("receive_detail"));
    // Each dialog is closed before the next one opens, so that top() is the one being measured and
    // drawn.
    window->overlay()->top()->close();
    flush();

    home->sendConfirmationBS(
        window.get(), QStringLiteral("1.2345"), QStringLiteral("0.000042"), address, [] {}, QStringLiteral("BRV"),
        QStringLiteral("0x00000000000000000000000000000000000000e1"), QStringLiteral("BRV"));
    flush();
    // 54 x 6 px = 324 px.
    EXPECT_EQ(window->overlay()->top()->contentRect().width(), 324);
    saveRender(*window, QStringLiteral("send_confirmation"));
    window->overlay()->top()->close();
    flush();

    home->onTrxCompleteDialog(QStringLiteral("Swap Successful"), QStringLiteral("0x") + QString(64, QLatin1Char('a')));
    flush();
    auto *done = window->overlay()->top()->findChild<ui::PaintedAnimation *>();
    ASSERT_NE(done, nullptr);
    // Jumps to the last frame, so the picture shows the finished drawing however little time has
    // passed.
    done->setProgress(1.0);
    saveRender(*window, QStringLiteral("transaction_complete"));
}

// Choosing a PIN and repeating it: the two sheets stand at the same size, so
// the pad does not jump between them.
TEST_F(AppRenders, SetAndRepeatPinSheetsOfOneSize)
{
    openWindow();
    nav().push(QStringLiteral("/home"));
    flush();
    QList<QRect> shown;
    const struct
    {
        const char *render;
        // A callable rather than a task, because a QCoro task starts running as soon as it is
        // created: both sheets would otherwise open at once.
        std::function<QCoro::Task<QString>()> open;
    } sheets[] = {
        {"pin_set", [this] { return PasswordManager::instance().createPin(window.get()); }},
        {"pin_repeat", [this] { return PasswordManager::instance().confirmPin(QStringLiteral("123456"), window.get()); }},
    };
    for (const auto &s : sheets) {
        // The task is kept, not awaited, while its sheet is open; waiting here would block, as the
        // loop itself closes the sheet.
        QCoro::Task<QString> answer = s.open();
        ASSERT_TRUE(app_test::spinUntil([this] { return pinSheet() != nullptr; }));
        pinSheet()->typeDigit(QStringLiteral("1"));
        flush();
        shown << window->overlay()->top()->contentRect();
        saveRender(*window, QString::fromLatin1(s.render));
        window->overlay()->top()->close();
        flush();
        // A sheet closed without a full PIN answers an empty string.
        EXPECT_EQ(run(std::move(answer)), QString());
    }
    // Only the sizes are compared, not the positions.
    EXPECT_EQ(shown.value(0).size(), shown.value(1).size());
}

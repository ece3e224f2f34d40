#pragma once
// Shared setup of the app tests: the themed main window with a route table,
// overlay transitions off, helpers that click and type as a user would, and
// (for screens that read the store) a fresh data folder with the key-value
// store open and a registered DBController on it.
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "ToastLog.h"
#include "app/shell/MainWindow.h"
#include "core/eth/SentFollow.h"
#include "store/DBController.h"
#include "support/Ports.h"
#include "support/QStringPrinting.h"
#include "support/RawDb.h"
#include "support/TaskRunner.h"
#include "support/TempRoot.h"
#include "ui/overlay/OverlayHost.h"

class QAbstractButton;

namespace ui {
class PinSheet;
}
namespace testing_support {
class LossyNode;
}

namespace app_test {

// Catches every address the program asks the system to open, whatever its
// scheme, so no browser starts and tests see what would have been opened.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    LinkRecorder();
    ~LinkRecorder() override;
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// Spins the event loop until `done` answers true (or a hang is called).
inline bool spinUntil(const std::function<bool()> &done, int timeoutMs = testing_support::kHangGuardMs)
{
    return testing_support::waitUntil(done, timeoutMs);
}
// Lets queued calls, frames and deferred deletes run.
void flush();
// Waits until the follow of a write sent through `node` has read the chain
// `reads` times more (each read asks the account's mined count): its pauses,
// doubling with each read it is not watched, have grown by then. False on a
// hang.
[[nodiscard]] bool afterReads(const testing_support::LossyNode &node, int reads);

// Follow timings under which a follow left alone, after
// kReadsPastTheHangGuard reads, would next read only after the tests' hang
// guard: a screen that still moves on once the chain ends does so by its
// watch (which reads at the first pause), not by the follow's own pace.
[[nodiscard]] eth::SentFollowTimings onlyAWatchReadsSoon();
inline constexpr int kReadsPastTheHangGuard = 16; // 50 ms doubled 16 times: 55 min
using testing_support::closedOrigin;
// The shown widget of type T named `name` under `root` (a rebuilt row's
// predecessor may still be there, hidden, until its deletion runs), or null.
template <typename T>
T *shownChild(const QObject *root, const QString &name)
{
    if (!root)
        return nullptr;
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}
// Saves what `widget` shows now as build/renders/<name>.png.
void saveRender(QWidget &widget, const QString &name);

class AppTest : public ::testing::Test
{
protected:
    AppTest();
    ~AppTest() override;

    // A shown main window with `routes` (the real table when not given).
    MainWindow &openWindow(QList<RouteDef> routes);
    MainWindow &openWindow();
    Navigator &nav() { return *window->navigator(); }

    // Presses and releases the left button at the centre of `widget`, as a
    // user would on what the window shows, and lets what follows run. A
    // widget that is hidden (a row a rebuild replaced, one not shown yet) or
    // whose centre another widget covers fails the test at once: the press
    // would land elsewhere and the test would go on from a silent miss.
    void click(QWidget *widget);
    // The same click when `widget` is shown and its centre is its own; false,
    // with nothing pressed, otherwise.
    [[nodiscard]] bool clickIfShown(QWidget *widget);
    // A tap on `widget` while an overlay layer covers it: the press must land
    // on the layer (a check that a covered control starts nothing).
    void clickCovered(QWidget *widget);
    // Clicks what `find` answers once it is shown, then waits for `done`;
    // when a redraw or a list rebuild took the widget before its press was
    // answered, the new one is found and clicked. False when `done` never held.
    [[nodiscard]] bool clickUntil(const std::function<QWidget *()> &find, const std::function<bool()> &done);
    // The widget with this object name in the top overlay layer, or null;
    // the shown one where a redraw left its hidden predecessor beside it.
    template <typename T>
    T *inTopLayer(const QString &name) const
    {
        ui::OverlayEntry *top = window ? window->overlay()->top() : nullptr;
        if (!top)
            return nullptr;
        T *shown = shownChild<T>(top, name);
        return shown ? shown : top->findChild<T *>(name);
    }
    // The content of the top overlay layer when it is a T, or null.
    template <typename T>
    T *topContent() const
    {
        ui::OverlayEntry *top = window ? window->overlay()->top() : nullptr;
        return top ? qobject_cast<T *>(top->content()) : nullptr;
    }
    // Clicks the button named `name` in the top overlay layer.
    void clickInTopLayer(const QString &name);
    // The PIN sheet on top, or null.
    ui::PinSheet *pinSheet() const;
    // Clicks `digits` on the pad of the PIN sheet on top.
    void typePin(const QString &digits);
    // Waits for a PIN sheet titled `title` and types `digits` on its pad.
    void typeOnSheet(const QString &title, const QString &digits);
    // Waits for a PIN sheet titled `title` and closes it with its back arrow.
    void closeSheet(const QString &title);
    // The title of the dialog on top ("" when none).
    QString topDialogTitle() const;
    void pressEsc();

    // A write whose broadcast answer `node` loses, once its PIN sheet is up:
    // types `pin`, waits until `node` passed one more transaction on and a
    // toast of `toasts` says it is followed; its hash ("" when either did not
    // come).
    QString answerLost(const QString &pin, const testing_support::LossyNode &node, const ToastLog &toasts);
    // The loading dialog is the top layer.
    bool loadingOnTop() const;

    // The notice of the wait in words on top (a ui::NoticeLoadingDialog); ""
    // when none is shown.
    QString waitNotice() const;
    // The back arrow in the header of the screen shown.
    QWidget *backArrow() const;
    // How a user leaves a wait that may be left.
    enum class Leave { Esc, TapBeside, BackArrow };
    // Leaves the wait on top so: Esc on it, a tap on the layer beside its
    // card, or a tap on `back` beside it (the header's back arrow when null).
    void leaveWait(Leave way, QWidget *back = nullptr);
    // Each way of leaving once: a write the node answered and dropped (its
    // re-sends refused a while), then two the miner holds.
    struct LeavingAWait
    {
        const char *name;
        bool dropped;
        Leave way;
    };
    static constexpr LeavingAWait kLeavingAWait[] = {
        {"dropped, Esc", true, Leave::Esc},
        {"held by the miner, a tap beside it", false, Leave::TapBeside},
        {"held by the miner, the back arrow", false, Leave::BackArrow},
    };

    std::unique_ptr<MainWindow> window;

private:
    QString missedBy(QWidget *widget, QPoint *at) const;
    void press(const QPoint &pos);
};

// AppTest with a fresh data folder, the store open and a registered
// DBController whose database is seeded. Follows of sent transactions read
// the chain at a quick pace (their rule, several reads 30 s apart before a
// nonce counts as taken, stays).
class StoreAppTest : public AppTest
{
protected:
    StoreAppTest();
    // Runs `beforeStore` on the fresh settings before the store is opened and
    // seeded, so the seeded chain rows can point elsewhere (at the local
    // network profile: `[] { LocalNetwork::shared().useSettings(); }`).
    explicit StoreAppTest(const std::function<void()> &beforeStore);
    ~StoreAppTest() override;

    template <typename T>
    T run(QCoro::Task<T> task)
    {
        return testing_support::runTask(std::move(task));
    }
    void run(QCoro::Task<void> task) { testing_support::runTask(std::move(task)); }

    // The wallet started again on the same data folder: the window, the
    // DBController and the key-value store closed (what they hold on disk
    // stays; the signed bytes the run kept in memory go), then the store and
    // a new DBController opened again.
    void restartStores();

    // Rows of a statement on the database file, each value as text ("NULL").
    QList<QStringList> rows(const QString &sql);
    void exec(const QString &sql);
    // The maker's chain (9898) is reached through `url` from now on.
    void reachOwnChainThrough(const QString &url);

    testing_support::TempRoot root;
    std::unique_ptr<DBController> db;

private:
    std::optional<testing_support::RawDb> m_raw;
    eth::SentFollowTimings m_usualFollow;
};

} // namespace app_test

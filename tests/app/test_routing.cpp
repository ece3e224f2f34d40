// The navigator and the controller registry: bindings register lazily,
// controllers init when first looked up, get ready after the next frame and
// close (timers stopped, coroutines cut off) when their route leaves the stack.
#include <QLabel>
#include <QTimer>

#include "AppFixture.h"
#include "app/routing/ControllerRegistry.h"
#include "ui/overlay/Completion.h"

using app_test::flush;

namespace {

QStringList journal;

// A controller that writes its lifecycle into the journal, with a timer and
// a coroutine that waits for a gate.
template <char Name>
class Probe : public Controller
{
public:
    Probe() : ticker(new QTimer(this)) { journal << tag("build"); }
    ~Probe() override { journal << tag("drop"); }

    QCoro::Task<void> waitForGate(ui::Completion<int> gate)
    {
        auto alive = guard();
        const int value = co_await gate.wait();
        if (!alive)
            co_return;
        journal << tag("resumed " + QString::number(value));
    }

    QTimer *ticker;

protected:
    void onInit() override
    {
        journal << tag("init " + arguments().toString());
        ticker->start(60000);
    }
    void onReady() override { journal << tag("ready"); }
    void onClose() override { journal << tag("close"); }

private:
    static QString tag(const QString &event) { return QString(QChar(Name)) + QLatin1Char(' ') + event; }
};
using ProbeA = Probe<'A'>;
using ProbeB = Probe<'B'>;

// A page that looks up `C` as a view does.
template <typename C>
QWidget *pageOf()
{
    auto *page = new QLabel(QStringLiteral("page"));
    findController<C>();
    return page;
}

QList<RouteDef> testRoutes()
{
    return {
        {QStringLiteral("/a"), [](BindingScope &s) { s.lazyPut<ProbeA>(); }, &pageOf<ProbeA>},
        // "/b" registers A and B; its page looks up only B.
        {QStringLiteral("/b"),
         [](BindingScope &s) {
             s.lazyPut<ProbeA>();
             s.lazyPut<ProbeB>();
         },
         &pageOf<ProbeB>},
        {QStringLiteral("/c"), {}, [] { return static_cast<QWidget *>(new QLabel(QStringLiteral("plain"))); }},
    };
}

class RoutingTest : public app_test::AppTest
{
protected:
    RoutingTest()
    {
        journal.clear();
        openWindow(testRoutes());
    }
    static ControllerRegistry &registry() { return ControllerRegistry::instance(); }
};

} // namespace

TEST_F(RoutingTest, ControllerLifecycleFollowsTheRoute)
{
    ASSERT_TRUE(nav().push(QStringLiteral("/a"), QStringLiteral("first")));
    // Built by the page's lookup and initialised at once with the arguments;
    // ready only after the frame that follows.
    EXPECT_EQ(journal, (QStringList{"A build", "A init first"}));
    ProbeA *a = registry().findBuilt<ProbeA>();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->isReady());
    flush();
    EXPECT_TRUE(a->isReady());
    EXPECT_EQ(journal.last(), QStringLiteral("A ready"));

    // "/b" registers its own A, which nobody looks up: never built.
    journal.clear();
    ASSERT_TRUE(nav().push(QStringLiteral("/b")));
    flush();
    EXPECT_EQ(journal, (QStringList{"B build", "B init ", "B ready"}));
    EXPECT_TRUE(registry().isRegistered<ProbeB>());
    EXPECT_EQ(registry().findBuilt<ProbeA>(), nullptr) << "the newest registration of A is not built yet";

    // Leaving "/b" closes and drops only its controllers.
    journal.clear();
    QPointer<ProbeB> b = registry().findBuilt<ProbeB>();
    ASSERT_TRUE(nav().back());
    flush();
    EXPECT_EQ(journal, (QStringList{"B close", "B drop"}));
    EXPECT_TRUE(b.isNull());
    EXPECT_FALSE(registry().isRegistered<ProbeB>());
    EXPECT_EQ(registry().findBuilt<ProbeA>(), a) << "the first route's A is found again";
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/a"));
}

TEST_F(RoutingTest, ClosingStopsTimersAndCutsOffCoroutines)
{
    nav().push(QStringLiteral("/c"));
    nav().push(QStringLiteral("/a"));
    ProbeA *a = registry().find<ProbeA>();
    QPointer<QTimer> ticker = a->ticker;
    ASSERT_TRUE(ticker->isActive());

    // A coroutine that resumes while the route is open goes on.
    ui::Completion<int> open;
    a->waitForGate(open);
    open.resolve(1);
    flush();
    EXPECT_TRUE(journal.contains(QStringLiteral("A resumed 1")));

    // One that resumes after the route left does nothing.
    ui::Completion<int> late;
    a->waitForGate(late);
    nav().back();
    EXPECT_FALSE(ticker && ticker->isActive()) << "the close step stops the controller's timers";
    late.resolve(2);
    flush();
    EXPECT_FALSE(journal.contains(QStringLiteral("A resumed 2")));
    EXPECT_TRUE(journal.contains(QStringLiteral("A drop")));
}

TEST_F(RoutingTest, ReplaceClearAndBack)
{
    EXPECT_FALSE(nav().replace(QStringLiteral("/a"))) << "no route yet: nothing to replace";
    EXPECT_TRUE(nav().routeStack().isEmpty());

    nav().push(QStringLiteral("/a"));
    ProbeA *first = registry().find<ProbeA>();
    EXPECT_FALSE(nav().replace(QStringLiteral("/a"))) << "already the current route";
    EXPECT_EQ(registry().find<ProbeA>(), first);
    EXPECT_FALSE(nav().back()) << "the first route stays";
    EXPECT_FALSE(nav().push(QStringLiteral("/nowhere")));

    EXPECT_TRUE(nav().replace(QStringLiteral("/c")));
    flush();
    EXPECT_EQ(nav().routeStack(), QStringList{QStringLiteral("/c")});
    EXPECT_TRUE(journal.contains(QStringLiteral("A close")));
    EXPECT_FALSE(registry().isRegistered<ProbeA>());

    // Pushed again, a route gets new controllers.
    journal.clear();
    nav().push(QStringLiteral("/a"));
    nav().push(QStringLiteral("/b"));
    EXPECT_TRUE(journal.contains(QStringLiteral("A build")));
    EXPECT_TRUE(nav().clearAndPush(QStringLiteral("/c"), {}));
    flush();
    EXPECT_EQ(nav().routeStack(), QStringList{QStringLiteral("/c")});
    EXPECT_TRUE(journal.contains(QStringLiteral("A drop")));
    EXPECT_TRUE(journal.contains(QStringLiteral("B drop")));
    EXPECT_EQ(nav().currentPage()->objectName(), QStringLiteral("/c"));
}

TEST_F(RoutingTest, EscGoesBackOneRouteWhenNoLayerIsOpen)
{
    nav().push(QStringLiteral("/c"));
    nav().push(QStringLiteral("/a"));
    pressEsc();
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/c"));
    pressEsc();
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/c"));
}

TEST_F(RoutingTest, LookingUpAnUnregisteredControllerFails)
{
    EXPECT_THROW(findController<ProbeB>(), std::logic_error);
}

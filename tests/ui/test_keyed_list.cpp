// The keyed list model's merge (which rows it inserts, changes, moves and
// removes) and the view that makes widgets only for the rows in sight.
#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QLabel>
#include <QMap>
#include <QScrollBar>

#include <algorithm>

#include "UiFixture.h"
#include "core/common/Async.h"
#include "ui/widgets/KeyedListModel.h"
#include "ui/widgets/VisibleRowsView.h"

namespace {

struct Row
{
    int key = 0;
    QString text;
    bool operator==(const Row &) const = default;
};
using Model = ui::KeyedListModel<Row, int>;

// "k" or "k=text" per row; "a..b" (or "a..b=text") for the keys a to b,
// either way round.
QList<Row> rowsOf(const QString &spec)
{
    QList<Row> out;
    for (const QString &part : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(QLatin1Char('='));
        const QString text = kv.value(1, QStringLiteral("a"));
        const QStringList range = kv[0].split(QStringLiteral(".."));
        const int from = range[0].toInt();
        const int to = range.value(1, range[0]).toInt();
        for (int k = from; from <= to ? k <= to : k >= to; k += from <= to ? 1 : -1)
            out.append({k, text});
    }
    return out;
}

// What the model told its views, one entry per signal.
QStringList signalsOf(Model &model, const QList<Row> &next)
{
    QStringList log;
    QList<QMetaObject::Connection> c;
    c << QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                          [&](const QModelIndex &, int a, int b) { log << QStringLiteral("insert %1-%2").arg(a).arg(b); });
    c << QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                          [&](const QModelIndex &, int a, int b) { log << QStringLiteral("remove %1-%2").arg(a).arg(b); });
    c << QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                          [&](const QModelIndex &, int a, int, const QModelIndex &, int to) {
                              log << QStringLiteral("move %1>%2").arg(a).arg(to);
                          });
    c << QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex &a, const QModelIndex &b) {
        log << QStringLiteral("change %1-%2").arg(a.row()).arg(b.row());
    });
    c << QObject::connect(&model, &QAbstractItemModel::layoutChanged, [&] { log << QStringLiteral("layout"); });
    c << QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { log << QStringLiteral("reset"); });
    model.setRows(next);
    for (const auto &connection : c)
        QObject::disconnect(connection);
    return log;
}

} // namespace

TEST(KeyedListModel, MergesByKeyWithRowLevelChanges)
{
    const auto every = [](int step, int last) {
        QStringList keys;
        for (int k = 1; k <= last; k += step)
            keys << QString::number(k);
        return keys.join(QLatin1Char(' '));
    };
    struct Case
    {
        const char *name;
        QString before;
        QString after;
        QStringList expected;
    };
    const QList<Case> cases{
        {"first list", "", "1 2 3", {"reset"}},
        {"same list again", "1 2 3", "1 2 3", {}},
        {"new rows on top", "1 2 3", "5 4 1 2 3", {"insert 0-1"}},
        {"new row between", "1 2 3", "1 9 2 3", {"insert 1-1"}},
        {"one changed value", "1 2 3", "1 2=b 3", {"change 1-1"}},
        {"changed values next to each other", "1 2 3 4", "1 2=b 3=b 4", {"change 1-2"}},
        {"rows gone", "1 2 3 4 5", "1 4", {"remove 4-4", "remove 1-2"}},
        {"a row moved up", "1 2 3", "3 1 2", {"move 2>0"}},
        {"a row moved to the end", "1 2 3 4", "2 3 4 1", {"move 0>4"}},
        {"two rows swapped", "1 2 3 4", "1 3 2 4", {"move 1>3"}},
        {"moved and changed", "1 2 3", "3=b 1 2", {"move 2>0", "change 0-0"}},
        {"gone, new and changed at once", "1 2 3", "7 1=b 3", {"remove 1-1", "insert 0-0", "change 1-1"}},
        {"gone, moved, new and changed at once",
         "1 2 3 4 5",
         "5 9 1 3=b",
         {"remove 3-3", "remove 1-1", "move 2>0", "insert 1-1", "change 3-3"}},
        // Past a few moves the rows are laid out anew in one step.
        {"the order reversed", "1..40", "40..1", {"layout"}},
        {"reversed, with rows gone and new", "1..40", "99 40..3", {"remove 0-1", "layout", "insert 0-0"}},
        {"everything gone", "1 2", "", {"reset"}},
        {"keys repeat", "1 2", "1 1", {"reset"}},
        {"keys repeat in the list shown", "1 1 2", "1 2", {"reset"}},
        // More runs than signals are worth: one reset.
        {"every other row gone", QStringLiteral("1..3000"), every(2, 3000), {"reset"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Model model([](const Row &r) { return r.key; });
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setRows(rowsOf(c.before));
        const QList<Row> after = rowsOf(c.after);
        EXPECT_EQ(signalsOf(model, after), c.expected);
        EXPECT_EQ(model.rows(), after);
        for (const Row &row : after) {
            const std::optional<int> at = model.indexOf(row.key);
            ASSERT_TRUE(at.has_value());
            EXPECT_EQ(model.rowAt(*at).key, row.key);
        }
        EXPECT_EQ(model.find(42), nullptr);
    }
}

TEST(KeyedListModel, ReplacesARowByItsPlaceEvenWhereKeysRepeat)
{
    Model model([](const Row &r) { return r.key; });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(rowsOf(QStringLiteral("1 1 2")));
    QList<int> changed;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &a, const QModelIndex &) { changed << a.row(); });
    EXPECT_TRUE(model.replaceRowAt(1, {1, QStringLiteral("b")}));
    EXPECT_TRUE(model.replaceRowAt(2, {2, QStringLiteral("a")})); // the same value: no signal
    EXPECT_FALSE(model.replaceRowAt(3, {3, QStringLiteral("a")}));
    EXPECT_EQ(model.rows(), rowsOf(QStringLiteral("1 1=b 2")));
    EXPECT_EQ(changed, QList<int>{1});
}

bool waitFor(const std::function<bool()> &done)
{
    return testing_support::waitUntil(done);
}

// Merges worked out on the work pool: the last list given is the one shown,
// whatever finishes first, and a row that changed meanwhile leaves the merge
// right.
TEST(KeyedListModel, MergesOffTheUiThreadInTheOrderListsWereGiven)
{
    Model model([](const Row &r) { return r.key; });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(rowsOf(QStringLiteral("1..2000")));

    // Whether each merge was applied, by the order it was asked in.
    QMap<int, bool> applied;
    int asked = 0;
    const auto merge = [&](const QString &spec) {
        auto run = [](Model *m, QList<Row> rows, QMap<int, bool> *out, int at) -> QCoro::Task<void> {
            const bool done = co_await m->mergeRows(std::move(rows));
            out->insert(at, done);
        };
        async::startDetached(run(&model, rowsOf(spec), &applied, asked++), QStringLiteral("merge"));
    };
    // The first list takes its worker far longer than the second.
    merge(QStringLiteral("100000..1"));
    merge(QStringLiteral("7 1..1999=b"));
    ASSERT_TRUE(waitFor([&] { return applied.size() == 2; }));
    EXPECT_EQ(applied.values(), (QList<bool>{false, true}));
    EXPECT_EQ(model.rows(), rowsOf(QStringLiteral("7 1..1999=b")));

    // A list given here and now while a merge is worked out wins too.
    merge(QStringLiteral("1..100000"));
    model.setRows(rowsOf(QStringLiteral("3 2 1")));
    ASSERT_TRUE(waitFor([&] { return applied.size() == 3; }));
    EXPECT_FALSE(applied.last());
    EXPECT_EQ(model.rows(), rowsOf(QStringLiteral("3 2 1")));
}

// A merge worked out before a row changed is not applied; taken, its list is
// merged again from the rows as they are.
TEST(KeyedListModel, AMergeOfRowsThatChangedSinceIsWorkedOutAgain)
{
    Model model([](const Row &r) { return r.key; });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(rowsOf(QStringLiteral("1..5")));
    Model::Merge merge = model.shown().merge(rowsOf(QStringLiteral("5..1")));
    EXPECT_TRUE(model.updateRow({3, QStringLiteral("c")}));
    EXPECT_FALSE(model.apply(merge));
    EXPECT_EQ(model.rows(), rowsOf(QStringLiteral("1 2 3=c 4 5")));
    model.take(std::move(merge));
    EXPECT_EQ(model.rows(), rowsOf(QStringLiteral("5..1")));
    EXPECT_EQ(model.indexOf(1), 4);
}

class VisibleRowsTest : public UiTest
{
protected:
    static constexpr int kRows = 1000;
    static constexpr int kRowHeight = 30;

    void SetUp() override
    {
        UiTest::SetUp();
        QList<Row> rows;
        for (int i = 0; i < kRows; ++i)
            rows.append({i, QStringLiteral("row %1").arg(i)});
        model.setRows(rows);
        view = new ui::VisibleRowsView(window.get());
        view->setModel(&model);
        view->setRows(
            [this](int row) {
                ++made;
                auto *label = new QLabel(model.rowAt(row).text);
                label->setFixedHeight(kRowHeight);
                return label;
            },
            [](int) { return 0; });
        view->setGeometry(0, 0, 300, 10 * kRowHeight);
        view->show();
        flush();
    }

    QStringList shownTexts() const
    {
        QStringList out;
        for (QWidget *w : view->rowWidgets())
            out << static_cast<QLabel *>(w)->text();
        return out;
    }

    Model model{[](const Row &r) { return r.key; }};
    ui::VisibleRowsView *view = nullptr;
    int made = 0;
};

TEST_F(VisibleRowsTest, MakesWidgetsForTheRowsInSightOnly)
{
    ASSERT_TRUE(waitFor([this] { return view->rowWidgets().size() == 10; }));
    EXPECT_EQ(shownTexts().first(), QStringLiteral("row 0"));
    EXPECT_EQ(view->rowWidgets()[3]->geometry().top(), 3 * kRowHeight);

    // Scrolled far down: the rows there, and the ones left behind are gone.
    QWidget *far = view->showRow(900);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(static_cast<QLabel *>(far)->text(), QStringLiteral("row 900"));
    flush();
    EXPECT_LE(view->rowWidgets().size(), 11);
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("row 900")));
    EXPECT_FALSE(shownTexts().contains(QStringLiteral("row 0")));
    EXPECT_LT(made, 40);
}

TEST_F(VisibleRowsTest, AChangedRowGetsANewWidgetOnlyWhileInSight)
{
    ASSERT_TRUE(waitFor([this] { return view->rowWidgets().size() == 10; }));
    QList<Row> rows = model.rows();
    rows[2].text = QStringLiteral("changed");
    rows[500].text = QStringLiteral("changed far away");
    const int before = made;
    model.setRows(rows);
    ASSERT_TRUE(waitFor([this] { return shownTexts().value(2) == QStringLiteral("changed"); }));
    EXPECT_EQ(made, before + 1);

    // New rows on top push the others down; the widgets follow their rows.
    rows.prepend({-1, QStringLiteral("newest")});
    model.setRows(rows);
    ASSERT_TRUE(waitFor([this] { return shownTexts().value(0) == QStringLiteral("newest"); }));
    EXPECT_EQ(shownTexts().value(3), QStringLiteral("changed"));
    EXPECT_EQ(view->rowWidgets().size(), 10);
}

TEST_F(VisibleRowsTest, RowsInSightKeepTheirWidgetsWhenTheOthersAreReordered)
{
    ASSERT_TRUE(waitFor([this] { return view->rowWidgets().size() == 10; }));
    const QList<QWidget *> before = view->rowWidgets();
    // The rows out of sight the other way round: one new layout.
    QList<Row> rows = model.rows();
    std::reverse(rows.begin() + 10, rows.end());
    int layouts = 0;
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, view, [&layouts] { ++layouts; });
    const int made = this->made;
    model.setRows(rows);
    flush();
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(view->rowWidgets(), before);
    EXPECT_EQ(this->made, made);

    // The reordered rows are where the list says.
    QWidget *last = view->showRow(kRows - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(static_cast<QLabel *>(last)->text(), QStringLiteral("row 10"));
    EXPECT_EQ(static_cast<QLabel *>(view->showRow(10))->text(), QStringLiteral("row %1").arg(kRows - 1));
}

// Rows whose widgets take long to make: a turn of the event loop makes a few
// milliseconds' worth, top first, and the rest follow on the next turns; the
// widget made to measure a kind's height serves as its row's.
TEST_F(VisibleRowsTest, ASlowScreenfulIsMadeOverSeveralTurnsTopFirst)
{
    Model slowModel([](const Row &r) { return r.key; });
    slowModel.setRows(rowsOf(QStringLiteral("1..100")));
    auto *slow = new ui::VisibleRowsView(window.get());
    slow->setModel(&slowModel);
    int slowMade = 0;
    slow->setRows(
        [&](int row) {
            ++slowMade;
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 4) {}
            auto *label = new QLabel(QString::number(slowModel.rowAt(row).key));
            label->setFixedHeight(kRowHeight);
            return label;
        },
        [](int) { return 0; });
    slow->setGeometry(0, 0, 300, 10 * kRowHeight);
    slow->show(); // placed at once, as a shown list is
    EXPECT_LT(slow->rowWidgets().size(), 10);
    ASSERT_TRUE(waitFor([&] { return slow->rowWidgets().size() == 10; }));
    QStringList keys;
    for (QWidget *w : slow->rowWidgets())
        keys << static_cast<QLabel *>(w)->text();
    EXPECT_EQ(keys, QStringLiteral("1 2 3 4 5 6 7 8 9 10").split(QLatin1Char(' ')));
    EXPECT_EQ(slowMade, 10);
}

// A keyed list of 10,000 and 20,000 rows under a shown VisibleRowsView
// (offscreen), each delivery a whole list merged into the shown one, as the
// node list, the stake lists and the NFT grid take theirs. For each case the
// UI thread's longest stall from the delivery until the view shows the new
// list (and 30 ms after), "<case>_stall_ms", and its longest busy stretch,
// "<case>_busy_ms" (see bench/home_list.cpp):
//  - "first": the first list of the empty view;
//  - "same": the same list again;
//  - "changed": 600 rows with another value;
//  - "inserted": a new row after every tenth;
//  - "removed": every other row gone;
//  - "moved": ten rows from the bottom to the top;
//  - "reversed": the whole list the other way round;
//  - "shuffled": the rows in a random order.
// Goal: at most 16 ms on the UI thread for each.
#include <QLabel>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "core/common/Async.h"
#include "support/ScreenBench.h"
#include "ui/widgets/KeyedListModel.h"
#include "ui/widgets/VisibleRowsView.h"

namespace {

struct Row
{
    QString id;
    QString name;
    QString amount;
    bool flag = false;
    bool operator==(const Row &) const = default;
};
using Model = ui::KeyedListModel<Row, QString>;

Row rowOf(int i, const QString &value = QStringLiteral("1.0000"))
{
    return {QStringLiteral("id-%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Row %1").arg(i), value, i % 2 == 0};
}

QList<Row> rowsOf(int n)
{
    QList<Row> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        rows.append(rowOf(i));
    return rows;
}

// The list a case delivers after `base` is shown.
QList<Row> caseOf(const std::string &name, const QList<Row> &base)
{
    QList<Row> rows = base;
    const int n = int(base.size());
    if (name == "changed") {
        for (int i = 0; i < 600; ++i)
            rows[(i * 7919) % n].amount = QStringLiteral("2.0000");
    } else if (name == "inserted") {
        rows.clear();
        for (int i = 0; i < n; ++i) {
            rows.append(base[i]);
            if (i % 10 == 9)
                rows.append(rowOf(n + i));
        }
    } else if (name == "removed") {
        rows.clear();
        for (int i = 0; i < n; i += 2)
            rows.append(base[i]);
    } else if (name == "moved") {
        for (int i = 0; i < 10; ++i)
            rows.move(n - 1, 0);
    } else if (name == "reversed") {
        std::reverse(rows.begin(), rows.end());
    } else if (name == "shuffled") {
        std::shuffle(rows.begin(), rows.end(), std::mt19937(42));
    }
    return rows;
}

// A list view of `Model` as a screen shows one.
struct ShownList
{
    ShownList()
    {
        view.setModel(&model);
        view.setRows(
            [this](int row) {
                const Row &r = model.rowAt(row);
                auto *label = new QLabel(r.name + QStringLiteral("  ") + r.amount);
                label->setFixedHeight(40);
                return label;
            },
            [](int) { return 0; });
        view.resize(400, 600);
        view.show();
        bench::settleFor(30);
    }
    // A few rows only: a whole comparison on each turn would be a stall of its own.
    bool shows(const QList<Row> &rows) const
    {
        const int n = int(rows.size());
        return model.rowCount() == n && model.rowAt(0) == rows[0] && model.rowAt(n / 2) == rows[n / 2]
               && model.rowAt(n - 1) == rows[n - 1] && !view.rowWidgets().isEmpty();
    }

    Model model{[](const Row &r) { return r.id; }};
    ui::VisibleRowsView view;
};

// Hands `rows` to the model as a screen does with a list that arrived: the
// merge is worked out on the work pool.
void deliver(Model &model, const QList<Row> &rows)
{
    async::startDetached(
        [](Model *m, QList<Row> r) -> QCoro::Task<void> { (void)co_await m->mergeRows(std::move(r)); }(&model, rows),
        QStringLiteral("bench merge"));
}

bench::Stall deliveryStall(ShownList &list, const QList<Row> &rows)
{
    return bench::stallOf(
        [&] {
            deliver(list.model, rows);
            (void)bench::spinUntil([&] { return list.shows(rows); }, 600000);
        },
        30);
}

void BM_KeyedList(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QList<Row> base = rowsOf(n);
    {
        // The process's first list view and labels (style, fonts) are not the merge's.
        ShownList warm;
        warm.model.setRows(rowsOf(100));
        bench::settleFor(100);
    }
    for (auto _ : state) {
        {
            ShownList list;
            bench::recordStall(state, "first", deliveryStall(list, base));
        }
        for (const std::string name : {"same", "changed", "inserted", "removed", "moved", "reversed", "shuffled"}) {
            ShownList list;
            list.model.setRows(base);
            bench::settleFor(30);
            const QList<Row> next = caseOf(name, base);
            bench::recordStall(state, name, deliveryStall(list, next));
            if (list.model.rows() != next) {
                state.SkipWithError("the list was not shown");
                return;
            }
        }
    }
}
BENCHMARK(BM_KeyedList)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// The longest stall of the UI thread ("longest_gap_ms", the worst iteration;
// "busy_ms", the thread's CPU time in that stretch, see bench/home_list.cpp)
// while it reads what a hostile or broken peer may send:
//  - integer texts of 100,000 and 1,000,000 digits in an answer, through
//    each reader of the node service's and the bridge history's numbers;
//  - decimal texts with an exponent of ten million to a billion, through the
//    plan price and the node wallet's amounts;
//  - an update feed of 30 MiB (under the body cap), over HTTP from a peer in
//    a process of its own (screen_peers_standin), through the update check;
//  - 50,000 small live messages on the node's WebSocket, through a
//    subscription whose handler costs nothing or 20 us a message
//    ("handovers": the calls that brought them);
//  - a 5600 x 5600 picture in a small file, shown at 160 x 120 ("kept_MiB":
//    what is kept of it);
//  - answers of 100 bytes and of 6 MB through the HTTP client
//    ("ui_cpu_us_per_answer": the UI thread's CPU time per small answer).
// Re-measure: QT_QPA_PLATFORM=offscreen build/bench/bench_outside_bounds
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>

#include "app/modules/convert/bridge/BridgeRows.h"
#include "app/modules/node/info/NodeInfoRows.h"
#include "app/modules/node/keys/KeyRules.h"
#include "app/modules/node/rewards/RewardRules.h"
#include "app/modules/node/wallets/NodeWalletRows.h"
#include "app/modules/node/wallets/NodeWalletRules.h"
#include "app/update/UpdateCheck.h"
#include "core/common/Async.h"
#include "core/eth/RpcSocket.h"
#include "core/utils/CUtil.h"
#include "store/api/ApiService.h"
#include "support/LargeFeed.h"
#include "support/LoopbackServer.h"
#include "support/SocketServer.h"
#include "support/StandInProcess.h"
#include "support/StoreBench.h"
#include "ui/widgets/ImageLoader.h"

namespace {

namespace nw = node_wallets;

// Runs `work` once per iteration under the heartbeat and reports the worst
// stall; `work` answers whether it got what it should.
void measure(benchmark::State &state, const std::function<bool()> &work)
{
    double worst = 0;
    double busy = 0;
    for (auto _ : state) {
        bench::Heartbeat beat;
        beat.start();
        const bool ok = work();
        const double gap = beat.stop();
        if (!ok)
            state.SkipWithError("the reader did not answer as expected");
        if (gap > worst) {
            worst = gap;
            busy = beat.longestBusyMs();
        }
    }
    state.counters["longest_gap_ms"] = worst;
    state.counters["busy_ms"] = busy;
}

// ---- integer texts ----

// A reader of a number in an answer: given the text, the answer as it comes
// (made before the measure), and the reading, which answers whether it read
// the text as no number.
using Reading = std::function<bool()>;
using DigitReader = Reading (*)(const QString &digits);

Reading nodeReward(const QString &digits)
{
    // The balance run's reading of KeyUnclaimedEarning's "data".
    const QJsonValue data(digits);
    return [data] { return CUtil::parseDouble(data.toVariant()) == 0.0; };
}

Reading nodeExpiry(const QString &digits)
{
    const QJsonObject data{{"nodeExpiryData", digits}};
    const QString epoch = node_info::infoRows(QJsonObject{{"nodeExpiryData", 0}}).expiry;
    return [data, epoch] { return node_info::infoRows(data).expiry == epoch; };
}

Reading referBuyTime(const QString &digits)
{
    const QList<QVariantMap> nodes{{{"nodeID", "late"}, {"nodeBuyTime", "5"}},
                                   {{"nodeID", "huge"}, {"nodeBuyTime", digits}}};
    return [nodes] {
        QList<QVariantMap> sorted = nodes;
        node_rewards::sortReferNodes(sorted);
        return sorted.first().value("nodeID") == "huge"
               && !node_rewards::referRow(sorted.first(), 0, QDateTime::currentDateTime()).date.isEmpty();
    };
}

Reading nodeListReward(const QString &digits)
{
    const QVariantMap entry{{nw::kWalletId, "1"}, {nw::kBalance, digits}};
    return [entry] { return node_rows::listRow(entry, 0).reward == "0.0000 BRVN"; };
}

Reading bridgeDepositTime(const QString &digits)
{
    const QJsonObject entry{{"transactionDepositTimestamp", digits}};
    return [entry] { return bridge_rows::rowOf(entry, {}).depositTimeMs == 0; };
}

void BM_Digits(benchmark::State &state, DigitReader reader)
{
    measure(state, reader(QString(state.range(0), u'7')));
}
#define DIGITS_CASE(reader)                                                                                                 \
    BENCHMARK_CAPTURE(BM_Digits, reader, reader)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)
DIGITS_CASE(nodeReward);
DIGITS_CASE(nodeExpiry);
DIGITS_CASE(referBuyTime);
DIGITS_CASE(nodeListReward);
DIGITS_CASE(bridgeDepositTime);

// ---- decimal texts with an exponent ----

void BM_PlanPriceExponent(benchmark::State &state)
{
    const QString text = QStringLiteral("1e%1").arg(state.range(0));
    measure(state, [&] { return node_keys::fixed4(text) == "0" && !node_keys::unitsOf(text); });
}
BENCHMARK(BM_PlanPriceExponent)->Arg(10000000)->Arg(100000000)->Arg(999999999)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NodeWalletAmountExponent(benchmark::State &state)
{
    const QVariantMap entry{{nw::kBalBrv, QStringLiteral("1e%1").arg(state.range(0))}};
    measure(state, [&] { return nw::heldText(entry, nw::kBalBrv) == "0.0000"; });
}
BENCHMARK(BM_NodeWalletAmountExponent)
    ->Arg(10000000)
    ->Arg(100000000)
    ->Arg(999999999)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// ---- the update feed ----

void BM_UpdateFeed30MiB(benchmark::State &state)
{
    const QByteArray feed = bench::largeFeed();
    bench::StandInProcess server(QStringLiteral("screen_peers_standin"), {QStringLiteral("feed")});
    UpdateCheck check(UpdateCheck::feedUrl(server.origin()), QStringLiteral("1.0.0"));
    measure(state, [&] {
        const std::optional<AppCastItem> newer = bench::finish(check.check());
        return newer && newer->version == QStringLiteral("9.9.9");
    });
    state.counters["feed_MiB"] = double(feed.size()) / (1024 * 1024);
}
BENCHMARK(BM_UpdateFeed30MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- live socket messages ----

// The messages arrive while the window is busy elsewhere for half a second
// (a layout, a long list): what is measured is the handling of the backlog,
// by a handler that costs nothing or 20 us per message (the second argument).
void BM_SocketBurst(benchmark::State &state)
{
    const int count = int(state.range(0));
    const qint64 handlerNs = state.range(1) * 1000;
    double worst = 0;
    double busy = 0;
    double handovers = 0;
    for (auto _ : state) {
        bench::SocketServer server("\"0x1\"", count);
        eth::RpcSocket socket(server.url(), std::chrono::milliseconds(120000));
        int received = 0;
        int calls = 0;
        const auto onResults = [&](const QList<QJsonValue> &results) {
            received += int(results.size());
            ++calls;
            if (handlerNs == 0)
                return;
            const qint64 until = bench::threadCpuNs() + handlerNs * results.size();
            while (bench::threadCpuNs() < until) {}
        };
        (void)bench::finish(socket.subscribe(QJsonArray{"logs", QJsonObject{}}, onResults, {}));
        QThread::msleep(500);
        bench::Heartbeat beat;
        beat.start();
        if (!bench::spinUntil([&] { return received == count; }, 120000))
            state.SkipWithError("the messages did not all come");
        const double gap = beat.stop();
        if (gap > worst) {
            worst = gap;
            busy = beat.longestBusyMs();
        }
        handovers = calls;
    }
    state.counters["longest_gap_ms"] = worst;
    state.counters["busy_ms"] = busy;
    state.counters["handovers"] = handovers;
}
BENCHMARK(BM_SocketBurst)->Args({50000, 0})->Args({50000, 20})->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- pictures ----

QByteArray largePng()
{
    QImage image(5600, 5600, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void BM_LargePicture(benchmark::State &state)
{
    const QByteArray png = largePng();
    bench::LoopbackServer server(png, QStringLiteral("/picture.png"));
    QTemporaryDir cache;
    ui::ImageLoader::setCacheFolderForTests(cache.path());
    double keptMiB = 0;
    int round = 0;
    measure(state, [&] {
        // A new address each time: every round fetches and decodes.
        const QString url = server.url() + QStringLiteral("?round=%1").arg(++round);
        QObject receiver;
        QImage kept;
        bool done = false;
        ui::ImageLoader::instance().load(url, QSize(160, 120), &receiver, [&](const QImage &image, const QString &) {
            kept = image;
            done = true;
        });
        bench::spinUntil([&] { return done; }, 60000);
        keptMiB = double(kept.sizeInBytes()) / (1024 * 1024);
        return !kept.isNull();
    });
    ui::ImageLoader::setCacheFolderForTests({});
    state.counters["file_KiB"] = double(png.size()) / 1024;
    state.counters["kept_MiB"] = keptMiB;
}
BENCHMARK(BM_LargePicture)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- reading answers ----

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The HTTP records of a thousand answers are not what is measured.
struct QuietLog
{
    QuietLog() : previous(qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {})) {}
    ~QuietLog() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

void BM_SmallAnswers(benchmark::State &state)
{
    const QuietLog quiet;
    constexpr int kAnswers = 1000;
    bench::LoopbackServer server(QByteArray(R"({"status":true,"message":"ok","data":")") + QByteArray(60, 'd') + "\"}");
    ApiService api(std::chrono::milliseconds(30000));
    double perAnswer = 0;
    measure(state, [&] {
        const qint64 cpu = threadCpuNs();
        bool all = true;
        for (int i = 0; i < kAnswers; ++i)
            all = bench::finish(api.getRequest(server.url(), ApiService::AnswerLog::Hidden)).has_value() && all;
        perAnswer = double(threadCpuNs() - cpu) / 1000.0 / kAnswers;
        return all;
    });
    state.counters["ui_cpu_us_per_answer"] = perAnswer;
}
BENCHMARK(BM_SmallAnswers)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SixMegabyteAnswer(benchmark::State &state)
{
    QJsonArray items;
    for (int i = 0; i < 40000; ++i)
        items.append(QJsonObject{{"tokenId", QString::number(i)}, {"notes", QString(100, u'n')}});
    const QByteArray body = QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact);
    bench::LoopbackServer server(body);
    ApiService api(std::chrono::milliseconds(30000));
    measure(state, [&] {
        const std::optional<QJsonValue> answer = bench::finish(api.getRequest(server.url(), ApiService::AnswerLog::Hidden));
        const bool whole = answer && answer->toObject().value("items").toArray().size() == 40000;
        async::releaseOffThread(answer);
        return whole;
    });
    state.counters["answer_MiB"] = double(body.size()) / (1024 * 1024);
}
BENCHMARK(BM_SixMegabyteAnswer)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

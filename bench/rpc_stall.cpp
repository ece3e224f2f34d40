// The longest stall of the UI thread ("longest_gap_ms", the worst iteration;
// "busy_ms", the thread's CPU time in that stretch) while a chain node's
// answer of about 30 MiB (a log list of 50,000 events) comes in:
//  - over HTTP, by the JSON-RPC client, from a loopback node on another
//    thread (it answers each call with its own id, as the client requires);
//  - over the node's WebSocket, as one message;
//  - as a log stream's history, handed to a listener in batches.
// Each ends when the caller has the whole answer and has let it go again,
// off the UI thread (freeing 50,000 parsed events there takes 50-180 ms).
// Re-measure: QT_QPA_PLATFORM=offscreen build/bench/bench_rpc_stall
//
// RefusingAGigabyteAnswer/sized:<0|1>: a node answering a call with a
// gigabyte, in chunks or with its length, from a loopback peer sending as
// fast as the wallet takes it (support/FloodServer): the call is refused at
// the client's cap (32 MiB). "call_ms": until it failed; "peak_grown_MiB":
// the growth of the process's peak resident memory over it (VmHWM, reset
// before); "sent_MiB": what the peer got to send; and the longest stall.
//
// BatchOfErrorAnswers: a batch of 1,000 calls that a node answers each with
// a contract's revert (as a reload's owner reads of burnt tokens are): the
// UI thread's CPU time per batch ("ui_cpu_us_per_batch"). Its instructions:
// run under callgrind with collection off, which this program turns on
// around each batch alone (CALLGRIND_TOGGLE_COLLECT):
//   valgrind --tool=callgrind --separate-threads=yes --collect-atstart=no \
//     build/bench/bench_rpc_stall --benchmark_filter=BatchOfErrorAnswers
// and divide the UI thread's (thread 1's) total by kErrorBatches.
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "PeakMemory.h"
#include "core/common/Async.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/LogStream.h"
#include "core/eth/RpcSocket.h"
#include "support/FloodServer.h"
#include "support/LoopbackServer.h"
#include "support/ServerThread.h"
#include "support/SocketServer.h"
#include "support/StoreBench.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

constexpr int kEvents = 50000;

// A log list as a node writes it: 50,000 transfer events, about 30 MiB.
QByteArray logList()
{
    QByteArray out = "[";
    for (int i = 0; i < kEvents; ++i) {
        if (i > 0)
            out += ',';
        const QByteArray n = QByteArray::number(i, 16).rightJustified(64, '0');
        out += R"({"address":"0x1111111111111111111111111111111111111111","topics":[)"
               R"("0xddf252ad1be2c89b69c2b068fc378daa952ba7f163c4a11628f55a4df523b3ef",)"
               R"("0x0000000000000000000000002222222222222222222222222222222222222222",)"
               R"("0x0000000000000000000000003333333333333333333333333333333333333333"],"data":"0x)"
               + n + R"(","blockNumber":"0x)" + QByteArray::number(1000 + i / 10, 16) + R"(","transactionHash":"0x)" + n
               + R"(","transactionIndex":"0x0","blockHash":"0x)" + n + R"(","logIndex":"0x)" + QByteArray::number(i % 10, 16)
               + R"(","removed":false})";
    }
    return out + ']';
}

const QByteArray &answerResult()
{
    static const QByteArray result = logList();
    return result;
}

// Runs `receive` once per iteration under the heartbeat and reports the
// worst stall; `receive` answers whether the whole answer came, or throws
// the call's failure.
template <typename Receive>
void measure(benchmark::State &state, Receive receive)
{
    double worst = 0;
    double busy = 0;
    for (auto _ : state) {
        bench::Heartbeat beat;
        beat.start();
        bool whole = false;
        try {
            whole = receive();
        } catch (const std::exception &error) {
            state.SkipWithError(("the call failed: " + std::string(error.what())).c_str());
            break;
        }
        const double gap = beat.stop();
        if (!whole) {
            state.SkipWithError("the answer was not received whole");
            break;
        }
        if (gap > worst) {
            worst = gap;
            busy = beat.longestBusyMs();
        }
    }
    state.counters["longest_gap_ms"] = worst;
    state.counters["busy_ms"] = busy;
    state.counters["answer_MiB"] = double(answerResult().size()) / (1024 * 1024);
}

// The answer's events counted, then let go as a caller of a large answer
// does: off the UI thread.
bool wholeAndLetGo(QJsonValue logs)
{
    const bool whole = logs.toArray().size() == kEvents;
    async::releaseOffThread(std::move(logs));
    return whole;
}

void BM_StallWhileReceivingALargeRpcAnswer(benchmark::State &state)
{
    bench::RpcLoopbackServer server(answerResult());
    const eth::JsonRpcClient client{QUrl(server.url())};
    measure(state, [&] { return wholeAndLetGo(bench::finish(client.call(QStringLiteral("eth_getLogs")))); });
}
BENCHMARK(BM_StallWhileReceivingALargeRpcAnswer)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StallWhileReceivingALargeSocketMessage(benchmark::State &state)
{
    bench::SocketServer server(answerResult());
    eth::RpcSocket socket(server.url(), std::chrono::milliseconds(120000));
    measure(state, [&] { return wholeAndLetGo(bench::finish(socket.call(QStringLiteral("eth_getLogs")))); });
}
BENCHMARK(BM_StallWhileReceivingALargeSocketMessage)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StallWhileStreamingALargeHistory(benchmark::State &state)
{
    bench::RpcLoopbackServer server(answerResult());
    const eth::JsonRpcClient client{QUrl(server.url())};
    const eth::LogFilter filter{QStringLiteral("0x1111111111111111111111111111111111111111"),
                                QStringLiteral("0xddf252ad1be2c89b69c2b068fc378daa952ba7f163c4a11628f55a4df523b3ef"),
                                QStringLiteral("earliest")};
    measure(state, [&] {
        int received = 0;
        bool ended = false;
        QString why;
        // Without a socket the stream ends after its history, with an error.
        auto stream = eth::streamLogs(
            client, filter, [&](const QJsonObject &) { ++received; },
            [&](const QString &error) {
                ended = true;
                why = error;
            });
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (received != kEvents)
            throw std::runtime_error(why.toStdString());
        return true;
    });
}
BENCHMARK(BM_StallWhileStreamingALargeHistory)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- a gigabyte's answer ----

void BM_RefusingAGigabyteAnswer(benchmark::State &state)
{
    using testing_support::FloodServer;
    const FloodServer::Framing framing = state.range(0) == 0 ? FloodServer::Framing::Chunked
                                                             : FloodServer::Framing::WithLength;
    double worst = 0;
    double busy = 0;
    double callMs = 0;
    double grownMiB = 0;
    double sentMiB = 0;
    for (auto _ : state) {
        FloodServer server(framing, qint64(1) << 30);
        const eth::JsonRpcClient client{QUrl(server.url(QStringLiteral("/rpc")))};
        (void)testing_support::resetPeakMemory();
        const qint64 before = testing_support::peakMemoryBytes();
        bench::Heartbeat beat;
        beat.start();
        QElapsedTimer clock;
        clock.start();
        bool refused = false;
        try {
            (void)bench::finish(client.call(QStringLiteral("eth_getBalance")));
        } catch (const eth::RpcError &) {
            refused = true;
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const double gap = beat.stop();
        if (!refused) {
            state.SkipWithError("a gigabyte was taken as an answer");
            break;
        }
        callMs = std::max(callMs, ms);
        grownMiB = std::max(grownMiB, double(testing_support::peakMemoryBytes() - before) / (1024 * 1024));
        sentMiB = std::max(sentMiB, double(server.bytesSent()) / (1024 * 1024));
        if (gap > worst) {
            worst = gap;
            busy = beat.longestBusyMs();
        }
    }
    state.counters["longest_gap_ms"] = worst;
    state.counters["busy_ms"] = busy;
    state.counters["call_ms"] = callMs;
    state.counters["peak_grown_MiB"] = grownMiB;
    state.counters["sent_MiB"] = sentMiB;
}
BENCHMARK(BM_RefusingAGigabyteAnswer)->ArgName("sized")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- a batch of error answers ----

constexpr int kErrorCalls = 1000;
constexpr int kErrorBatches = 20;

// A node that answers every call of a batch with a revert, on a thread of
// its own.
class RevertingNode : public bench::ServerThread
{
public:
    RevertingNode()
        : ServerThread([](quint16 &port) {
              auto server = std::make_shared<QHttpServer>();
              server->route(QStringLiteral("/rpc"), [](const QHttpServerRequest &request) {
                  QJsonArray answers;
                  for (const QJsonValue &call : QJsonDocument::fromJson(request.body()).array())
                      answers.append(QJsonObject{
                          {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                          {QStringLiteral("id"), call.toObject().value(QStringLiteral("id"))},
                          {QStringLiteral("error"),
                           QJsonObject{{QStringLiteral("code"), 3},
                                       {QStringLiteral("message"),
                                        QStringLiteral("execution reverted: ERC721: owner query for nonexistent token")},
                                       {QStringLiteral("data"), QStringLiteral("0x08c379a0")}}}});
                  return QHttpServerResponse(QByteArrayLiteral("application/json"),
                                             QJsonDocument(answers).toJson(QJsonDocument::Compact));
              });
              port = server->listen(QHostAddress::LocalHost, 0);
              return server;
          })
    {
    }
    QString url() const { return origin() + QStringLiteral("/rpc"); }
};

void BM_BatchOfErrorAnswers(benchmark::State &state)
{
    RevertingNode node;
    const eth::JsonRpcClient client{QUrl(node.url())};
    QList<eth::RpcCall> calls;
    for (int i = 0; i < kErrorCalls; ++i)
        calls.append(
            {QStringLiteral("eth_call"),
             QJsonArray{
                 QJsonObject{{QStringLiteral("to"), QStringLiteral("0x1111111111111111111111111111111111111111")},
                             {QStringLiteral("data"), QStringLiteral("0x6352211e%1").arg(i, 64, 16, QLatin1Char('0'))}},
                 QStringLiteral("latest")}});
    (void)bench::finish(client.batch(calls)); // the connection made, outside the measure
    qint64 cpuNs = 0;
    for (auto _ : state) {
        const qint64 before = bench::threadCpuNs();
        CALLGRIND_TOGGLE_COLLECT;
        const QList<eth::RpcAnswer> answers = bench::finish(client.batch(calls));
        CALLGRIND_TOGGLE_COLLECT;
        cpuNs += bench::threadCpuNs() - before;
        if (answers.size() != kErrorCalls || answers.first().ok()) {
            state.SkipWithError("the batch was not answered with its errors");
            break;
        }
    }
    state.counters["ui_cpu_us_per_batch"] = double(cpuNs) / 1000.0 / double(state.iterations());
}
BENCHMARK(BM_BatchOfErrorAnswers)->Unit(benchmark::kMillisecond)->Iterations(kErrorBatches);

} // namespace

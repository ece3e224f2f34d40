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
#include <QJsonArray>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/common/Async.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/LogStream.h"
#include "core/eth/RpcSocket.h"
#include "support/LoopbackServer.h"
#include "support/SocketServer.h"
#include "support/StoreBench.h"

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

} // namespace

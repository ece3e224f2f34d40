// A write that waits for its account's turn: two writes of one account made
// at once (a payment while the one before it waits for its first broadcast's
// answer) against a loopback node on a thread of its own that counts what
// it answered, as a chain's pending count does. The figure is the node's
// exchanges ("calls"): a write alone makes five (chain id, price, count,
// estimate, broadcast), and the queued write's are the pair's less those.
// Its count is read after its turn, so it holds the write before it and
// that one needs no second look. Wall time per iteration beside it.
//   build/bench/bench_queued_write
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/crypto/Digest.h"
#include "core/eth/Hex.h"
#include "core/eth/SentBytes.h"
#include "core/eth/TxSender.h"
#include "support/RpcAnswer.h"
#include "support/ServerThread.h"
#include "support/StoreBench.h"

namespace {

const QString kKey = QStringLiteral("0x4646464646464646464646464646464646464646464646464646464646464646");
const QString kRecipient = QStringLiteral("0x3535353535353535353535353535353535353535");
constexpr int kChainId = 9898;

struct Counts
{
    std::atomic<int> calls{0};
    std::atomic<int> answered{0}; // transactions answered with their hash: the pending count
};

// A node that answers as a chain does: its chain id, a price, its pending
// count, an estimate, its latest block's gas limit, a transaction's own hash;
// and no transaction by hash.
class CountingNode : public bench::ServerThread
{
public:
    explicit CountingNode(std::shared_ptr<Counts> counts)
        : ServerThread([counts](quint16 &port) {
              auto server = std::make_shared<QHttpServer>();
              server->route(QStringLiteral("/rpc"), [counts](const QHttpServerRequest &request) {
                  const QJsonObject call = QJsonDocument::fromJson(request.body()).object();
                  const QString method = call.value(QStringLiteral("method")).toString();
                  ++counts->calls;
                  QJsonValue result;
                  if (method == QLatin1String("eth_chainId"))
                      result = eth::toQuantity(kChainId);
                  else if (method == QLatin1String("eth_gasPrice"))
                      result = QStringLiteral("0x3b9aca00");
                  else if (method == QLatin1String("eth_estimateGas"))
                      result = QStringLiteral("0x5208");
                  else if (method == QLatin1String("eth_getBlockByNumber"))
                      result = QJsonObject{{QStringLiteral("number"), QStringLiteral("0x10")},
                                           {QStringLiteral("gasLimit"), QStringLiteral("0x1c9c380")}};
                  else if (method == QLatin1String("eth_getTransactionCount"))
                      result = eth::toQuantity(counts->answered.load());
                  else if (method == QLatin1String("eth_sendRawTransaction")) {
                      result = eth::toHex(
                          crypto::keccak256(eth::fromHex(call.value(QStringLiteral("params")).toArray().at(0).toString())));
                      ++counts->answered;
                  }
                  return bench::rpcAnswer(call, result);
              });
              port = server->listen(QHostAddress::LocalHost, 0);
              return server;
          })
    {
    }
    QString url() const { return origin() + QStringLiteral("/rpc"); }
};

QCoro::Task<void> sendBoth(eth::JsonRpcClient client, eth::PrivateKey key, int writes)
{
    std::vector<QCoro::Task<QString>> sending;
    for (int i = 0; i < writes; ++i) {
        eth::TxRequest request;
        request.to = eth::Address::parse(kRecipient);
        request.value = i + 1;
        sending.push_back(eth::TxSender::send(client, key, kChainId, request));
    }
    for (QCoro::Task<QString> &write : sending)
        (void)co_await std::move(write); // (its hash is not needed)
}

// `state.range(0)` writes of one account at once, each iteration on a chain
// where the account has sent nothing.
void BM_WritesAtOnce(benchmark::State &state)
{
    auto counts = std::make_shared<Counts>();
    const CountingNode node(counts);
    const eth::JsonRpcClient client{QUrl(node.url())};
    const eth::PrivateKey key = eth::PrivateKey::fromHex(kKey);
    int calls = 0;
    for (auto _ : state) {
        eth::SentBytes::clear();
        counts->answered = 0;
        const int before = counts->calls;
        try {
            bench::finish(sendBoth(client, key, int(state.range(0))));
        } catch (const std::exception &error) {
            state.SkipWithError(("a write failed: " + std::string(error.what())).c_str());
            break;
        }
        calls += counts->calls - before;
    }
    state.counters["calls"] = benchmark::Counter(calls, benchmark::Counter::kAvgIterations);
    eth::SentBytes::clear();
}

} // namespace

BENCHMARK(BM_WritesAtOnce)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

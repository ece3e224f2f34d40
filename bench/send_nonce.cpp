// A send's preparation with many followed writes in the run's memory (of
// other accounts: a wallet of many accounts, or a run that followed many
// writes): the UI thread's work for one TxSender::send, from the node's
// count to the broadcast's answer, against a loopback node on a thread of
// its own, with 100 and 10,000 followed writes. The nonce choice and the
// followed writes a send goes behind are looked up by account, so the
// figure should not grow with them.
// Re-measure (instructions on the UI thread, repeatable whatever the load):
//   NONCE_BENCH_SENDS=<n> valgrind --tool=callgrind --separate-threads=yes \
//     build/bench/bench_send_nonce --benchmark_filter='BM_SendPreparation/10000'
// twice, with n = 20 and 220: the UI thread's difference over 200 sends
// (docs/benchmarks.md).
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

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

// A node that answers as a chain does: its chain id, a price, a count of 0,
// an estimate, and a transaction's own hash.
class ChainNode : public bench::ServerThread
{
public:
    ChainNode()
        : ServerThread([](quint16 &port) {
              auto server = std::make_shared<QHttpServer>();
              server->route(QStringLiteral("/rpc"), [](const QHttpServerRequest &request) {
                  const QJsonObject call = QJsonDocument::fromJson(request.body()).object();
                  const QString method = call.value(QStringLiteral("method")).toString();
                  QJsonValue result = QStringLiteral("0x0");
                  if (method == QLatin1String("eth_chainId"))
                      result = eth::toQuantity(kChainId);
                  else if (method == QLatin1String("eth_gasPrice"))
                      result = QStringLiteral("0x3b9aca00");
                  else if (method == QLatin1String("eth_estimateGas"))
                      result = QStringLiteral("0x5208");
                  else if (method == QLatin1String("eth_getBlockByNumber"))
                      result = QJsonObject{{QStringLiteral("gasLimit"), QStringLiteral("0x1c9c380")}};
                  else if (method == QLatin1String("eth_sendRawTransaction"))
                      result = eth::toHex(
                          crypto::keccak256(eth::fromHex(call.value(QStringLiteral("params")).toArray().at(0).toString())));
                  return bench::rpcAnswer(call, result);
              });
              port = server->listen(QHostAddress::LocalHost, 0);
              return server;
          })
    {
    }
    QString url() const { return origin() + QStringLiteral("/rpc"); }
};

// `count` followed writes of other accounts, one nonce group each.
void followOthers(int count)
{
    eth::SentBytes::clear();
    for (int i = 0; i < count; ++i) {
        eth::SignedTransaction tx;
        tx.hash = QStringLiteral("0x%1").arg(i + 1, 64, 16, QLatin1Char('0'));
        tx.nonce = i % 7;
        QByteArray account(20, '\0');
        account[0] = char(0x10 + i % 200);
        account[19] = char(i / 200);
        tx.from = eth::Address::fromBytes(account);
        tx.chainId = kChainId;
        tx.raw = QByteArray("\xc0", 1);
        (void)eth::SentBytes::remember(tx, false); // (new: its answer is not needed)
    }
}

void BM_SendPreparation(benchmark::State &state)
{
    const ChainNode node;
    followOthers(int(state.range(0)));
    const eth::JsonRpcClient client{QUrl(node.url())};
    const eth::PrivateKey key = eth::PrivateKey::fromHex(kKey);
    for (auto _ : state) {
        eth::TxRequest request;
        request.to = eth::Address::parse(kRecipient);
        request.value = 1;
        try {
            const QString hash = bench::finish(eth::TxSender::send(client, key, kChainId, request));
            eth::SentBytes::forget(hash); // the next send signs at the same count
        } catch (const std::exception &error) {
            state.SkipWithError(("the send failed: " + std::string(error.what())).c_str());
            break;
        }
    }
    eth::SentBytes::clear();
}

// A fixed count of sends (NONCE_BENCH_SENDS) where instructions are counted.
int sends()
{
    const char *text = std::getenv("NONCE_BENCH_SENDS");
    return text ? std::max(1, std::atoi(text)) : 0;
}

void configure(benchmark::internal::Benchmark *b)
{
    b->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
    if (sends() > 0)
        b->Iterations(sends());
}

} // namespace

BENCHMARK(BM_SendPreparation)->Apply(configure);

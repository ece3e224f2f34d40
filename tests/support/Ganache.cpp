/*
 * Runs a local ganache process and talks to it over JSON-RPC. Launching and waiting are separate
 * steps, so several chains can start at once; a chain counts as up when it answers, its key file
 * exists and the process itself listens on the port. The chain helpers go through rpc(), which
 * sends the call, sends and records it, or answers it from a record without touching the node, as
 * m_journal says. send() blocks by running a nested Qt event loop, so a QCoreApplication must
 * exist. Chains from shared() live until that application object goes.
 */
#include "support/Ganache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>
#include <utility>

#include "core/eth/Hex.h"
#include "support/Ports.h"
#include "support/TaskRunner.h"

namespace testing_support {

namespace {
QMap<int, Ganache *> &sharedChains()
{
    static QMap<int, Ganache *> chains;
    return chains;
}

void stopSharedChains()
{
    for (Ganache *g : std::as_const(sharedChains()))
        delete g;
    sharedChains().clear();
}

std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}
} // namespace

// Starts the process and returns without waiting for it to answer; awaitUpOnAFreePort() must
// follow before the chain is used.
Ganache::Ganache(Options options, LaunchOnly) : m_options(std::move(options))
{
    try {
        launch();
    } catch (...) {
        stop(); // the destructor does not run for a constructor that throws
        throw;
    }
}

// (When the body throws, the destructor runs: the delegated constructor ended.)
Ganache::Ganache(Options options) : Ganache(std::move(options), LaunchOnly{})
{
    awaitUpOnAFreePort();
}

// The first loop starts all the processes and only the second waits, so the time is near that of
// the slowest, not the sum. If one fails, the vector's unique_ptrs stop the others.
std::vector<std::unique_ptr<Ganache>> Ganache::startAll(const QList<Options> &options)
{
    std::vector<std::unique_ptr<Ganache>> chains;
    for (const Options &o : options)
        chains.push_back(std::unique_ptr<Ganache>(new Ganache(o, LaunchOnly{})));
    for (const std::unique_ptr<Ganache> &chain : chains)
        chain->awaitUpOnAFreePort();
    return chains;
}

Ganache::~Ganache()
{
    stop();
}

Ganache &Ganache::shared(int chainId)
{
    auto &chains = sharedChains();
    if (!chains.contains(chainId)) {
        if (chains.isEmpty())
            qAddPostRoutine(stopSharedChains);
        Options o;
        o.chainId = chainId;
        // The constructor runs before the insert: a chain that fails to start leaves no entry, and
        // the next call tries again.
        chains.insert(chainId, new Ganache(o));
    }
    return *chains.value(chainId);
}

// Sets up a fresh folder, port and process each time. As the old folder goes when m_dir is
// replaced, a second launch cannot mistake the last one's keys.json or log for its own.
void Ganache::launch()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_nam = std::make_unique<QNetworkAccessManager>();
    m_port = m_options.port != 0 ? m_options.port : freeLoopbackPort();
    const QString keysFile = m_dir->filePath(QStringLiteral("keys.json"));
    const QString logFile = m_dir->filePath(QStringLiteral("ganache.log"));

    m_process = std::make_unique<QProcess>();
    m_process->setProgram(QStringLiteral(WALLET_SOURCE_DIR "/node_modules/.bin/ganache"));
    QStringList arguments{QStringLiteral("--server.host"),
                          QStringLiteral("127.0.0.1"),
                          QStringLiteral("--server.port"),
                          QString::number(m_port),
                          QStringLiteral("--chain.chainId"),
                          QString::number(m_options.chainId),
                          QStringLiteral("--chain.networkId"),
                          QString::number(m_options.chainId),
                          QStringLiteral("--wallet.mnemonic"),
                          m_options.mnemonic,
                          QStringLiteral("--wallet.totalAccounts"),
                          QString::number(m_options.accounts),
                          QStringLiteral("--wallet.defaultBalance"),
                          QString::number(m_options.balanceEther),
                          QStringLiteral("--wallet.accountKeysPath"),
                          keysFile,
                          QStringLiteral("--logging.quiet")};
    if (!m_options.databaseFolder.isEmpty())
        arguments << QStringLiteral("--database.dbPath") << m_options.databaseFolder;
    m_process->setArguments(arguments);
    // Both streams share one log, which awaitUp() searches for the reason when the process ends;
    // stdout starts the file and stderr must append, or it would truncate it.
    m_process->setStandardOutputFile(logFile);
    m_process->setStandardErrorFile(logFile, QIODevice::Append);
    // The chain must not outlive a test program that crashes.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start();
    if (!m_process->waitForStarted(kHangGuardMs))
        throw failure(QStringLiteral("ganache did not start: ") + m_process->errorString());
}

void Ganache::awaitUpOnAFreePort()
{
    // A port found free may be bound by another test program before the
    // chain binds it: a port of our choosing is chosen again.
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            awaitUp();
            return;
        } catch (const PortTaken &) {
            // A port the caller fixed is not swapped for another, so its failure goes out at once.
            // Otherwise attempts 1 and 2 relaunch and the third rethrows.
            if (m_options.port != 0 || attempt == kAttempts)
                throw;
            stop();
            launch();
        }
    }
}

// Polls until the chain answers, then reads its accounts. PortTaken leaves before an account is
// stored, so a relaunch finds both lists still empty.
void Ganache::awaitUp()
{
    const QString keysFile = m_dir->filePath(QStringLiteral("keys.json"));
    const QString logFile = m_dir->filePath(QStringLiteral("ganache.log"));
    const auto output = [&] {
        QFile f(logFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (m_process->state() == QProcess::NotRunning) {
            const QString log = output();
            if (log.contains(QLatin1String("EADDRINUSE")))
                throw PortTaken(QStringLiteral("port %1 is taken").arg(m_port).toStdString());
            throw failure(QStringLiteral("ganache ended: ") + log);
        }
        try {
            // Whatever answers must be this chain: ganache writes its keys
            // before it listens, and a server another program started on
            // the port answers as well (another test's chain of this id).
            rpc(QStringLiteral("eth_chainId"));
            if (QFile::exists(keysFile) && listensOn(m_process->processId(), m_port))
                break;
        } catch (const std::exception &) {
        }
        // Failed calls are swallowed above, as refused connections are normal while the node
        // starts; this limit alone ends the wait on a process that runs but does not answer.
        if (clock.elapsed() > kHangGuardMs)
            throw failure(QStringLiteral("ganache did not answer in time: ") + output());
        spinFor(100);
    }

    QFile keys(keysFile);
    if (!keys.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("ganache wrote no account keys"));
    const QJsonObject privateKeys =
        QJsonDocument::fromJson(keys.readAll()).object().value(QLatin1String("private_keys")).toObject();
    // The node's account list gives the order and the file the keys, joined by lower-case address,
    // so that address(i) and privateKey(i) belong together.
    for (const QJsonValue &a : rpc(QStringLiteral("eth_accounts")).toArray()) {
        const QString addr = a.toString().toLower();
        QString key = privateKeys.value(addr).toString();
        if (!key.startsWith(QLatin1String("0x")))
            key.prepend(QStringLiteral("0x"));
        m_addresses << addr;
        m_keys << key;
    }
    if (m_addresses.size() != m_options.accounts)
        throw failure(QStringLiteral("ganache gave an unexpected account list"));
}

// Asks with SIGTERM, then kills after 5 seconds. A second call finds no process and changes
// nothing, so the failed constructor, the relaunch and the destructor can all use it.
void Ganache::stop()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
    m_nam.reset();
}

QString Ganache::rpcUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString Ganache::wsUrl() const
{
    return QStringLiteral("ws://127.0.0.1:%1").arg(m_port);
}

QString Ganache::address(int index) const
{
    return m_addresses.at(index);
}

QString Ganache::privateKey(int index) const
{
    return m_keys.at(index);
}

// The way to the node for the other helpers, so a record holds their calls in order. Failures are
// recorded as well and then thrown on, so that a replay fails at the same call with the same text.
QJsonValue Ganache::rpc(const QString &method, const QJsonArray &params) const
{
    if (m_journal == Journal::Replaying)
        return replayed(method, params);
    if (m_journal == Journal::Off)
        return send(method, params);
    QJsonObject entry{{QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    try {
        const QJsonValue result = send(method, params);
        entry.insert(QStringLiteral("result"), result);
        m_record.append(entry);
        return result;
    } catch (const std::runtime_error &e) {
        entry.insert(QStringLiteral("error"), QString::fromUtf8(e.what()));
        m_record.append(entry);
        throw;
    }
}

void Ganache::record() const
{
    m_journal = Journal::Recording;
    m_record = {};
}

QJsonArray Ganache::takeRecord() const
{
    m_journal = Journal::Off;
    return std::exchange(m_record, {});
}

// The calls made from here on must repeat the record in order; endReplay() must follow to return
// to the real node and check that none is left over.
void Ganache::replay(const QJsonArray &record) const
{
    m_journal = Journal::Replaying;
    m_record = record;
    m_replayed = 0;
}

void Ganache::endReplay() const
{
    const qsizetype left = m_record.size() - m_replayed;
    // The journal is switched off before the check throws, so the chain takes real calls again
    // either way. With 10 calls recorded and 8 replayed, the message says 2.
    m_journal = Journal::Off;
    m_record = {};
    if (left > 0)
        throw failure(
            QStringLiteral("the set-up made %1 calls fewer than its record on chain %2").arg(left).arg(m_options.chainId));
}

// Answers the next call from the record, if it is the call that was recorded there. m_replayed is
// the position of that entry and, counting from 0, the call number in the error.
QJsonValue Ganache::replayed(const QString &method, const QJsonArray &params) const
{
    const auto changed = [&] {
        return failure(QStringLiteral("the set-up differs from its record on chain %1 at call %2 (%3)")
                           .arg(m_options.chainId)
                           .arg(m_replayed)
                           .arg(method));
    };
    if (m_replayed >= m_record.size())
        throw changed();
    const QJsonObject entry = m_record.at(m_replayed).toObject();
    if (entry.value(QLatin1String("method")).toString() != method)
        throw changed();
    // A sent transaction's data may hold the time of the run that recorded
    // it (an NFT's mint time); who sent it to what must be the same.
    const QJsonArray recorded = entry.value(QLatin1String("params")).toArray();
    if (method == QLatin1String("eth_sendTransaction")) {
        const QJsonObject was = recorded.at(0).toObject();
        const QJsonObject now = params.at(0).toObject();
        if (was.value(QLatin1String("from")) != now.value(QLatin1String("from"))
            || was.value(QLatin1String("to")) != now.value(QLatin1String("to")))
            throw changed();
    } else if (recorded != params) {
        throw changed();
    }
    // Moves on before a recorded failure is thrown, so the failed call counts as replayed and the
    // next one meets the next entry.
    ++m_replayed;
    if (entry.contains(QLatin1String("error")))
        throw failure(entry.value(QLatin1String("error")).toString());
    return entry.value(QLatin1String("result"));
}

QJsonValue Ganache::send(const QString &method, const QJsonArray &params) const
{
    static int id = 0;
    const QJsonObject body{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                           {QStringLiteral("id"), ++id},
                           {QStringLiteral("method"), method},
                           {QStringLiteral("params"), params}};
    QNetworkRequest request{QUrl(rpcUrl())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_nam->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply already finished would not emit finished() again, and the loop would never quit.
    if (!reply->isFinished())
        loop.exec();
    const QByteArray payload = reply->readAll();
    const QString netError = reply->error() == QNetworkReply::NoError ? QString() : reply->errorString();
    reply->deleteLater();
    const QJsonObject answer = QJsonDocument::fromJson(payload).object();
    if (answer.contains(QLatin1String("error")))
        throw failure(method + QStringLiteral(": ")
                      + answer.value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString());
    if (!netError.isEmpty())
        throw failure(method + QStringLiteral(": ") + netError);
    // A result of null passes, as for the receipt of a transaction not yet mined; only a missing
    // one is an error.
    if (!answer.contains(QLatin1String("result")))
        throw failure(method + QStringLiteral(": no result"));
    return answer.value(QLatin1String("result"));
}

void Ganache::mine() const
{
    rpc(QStringLiteral("evm_mine"));
}

void Ganache::increaseTime(qint64 seconds) const
{
    // Moves the node's clock only; the new time reaches the chain with the next block, hence the
    // mine().
    rpc(QStringLiteral("evm_increaseTime"), {double(seconds)});
    mine();
}

void Ganache::minerStop() const
{
    rpc(QStringLiteral("miner_stop"));
}

void Ganache::minerStart() const
{
    rpc(QStringLiteral("miner_start"));
}

QString Ganache::sendTransaction(int fromIndex, const QString &to, const BigInt &value, const QByteArray &data,
                                 quint64 gas) const
{
    QJsonObject tx{{QStringLiteral("from"), address(fromIndex)}, {QStringLiteral("value"), eth::toQuantity(value)}};
    // Without a to the transaction creates a contract from data, which is how deploy() calls this.
    // Gas 0 leaves the limit to the node.
    if (!to.isEmpty())
        tx.insert(QStringLiteral("to"), to);
    if (!data.isEmpty())
        tx.insert(QStringLiteral("data"), eth::toHex(data));
    if (gas != 0)
        tx.insert(QStringLiteral("gas"), eth::toQuantity(BigInt(gas)));
    return rpc(QStringLiteral("eth_sendTransaction"), {tx}).toString();
}

QString Ganache::deploy(const QByteArray &initCode, int fromIndex, quint64 gas) const
{
    const QString hash = sendTransaction(fromIndex, QString(), 0, initCode, gas);
    // Read at once, so the transaction must be mined by the time its hash comes back; with mining
    // stopped the receipt is empty and this throws.
    const QJsonObject r = receipt(hash);
    const QString contract = r.value(QLatin1String("contractAddress")).toString();
    // A receipt can name an address although the creation failed, so the status counts too.
    if (contract.isEmpty() || r.value(QLatin1String("status")).toString() != QLatin1String("0x1"))
        throw failure(QStringLiteral("deployment failed"));
    return contract.toLower();
}

QJsonObject Ganache::receipt(const QString &hash) const
{
    return rpc(QStringLiteral("eth_getTransactionReceipt"), {hash}).toObject();
}

QJsonObject Ganache::transaction(const QString &hash) const
{
    return rpc(QStringLiteral("eth_getTransactionByHash"), {hash}).toObject();
}

BigInt Ganache::balance(const QString &address) const
{
    return eth::fromQuantity(rpc(QStringLiteral("eth_getBalance"), {address, QStringLiteral("latest")}).toString());
}

BigInt Ganache::gasPrice() const
{
    return eth::fromQuantity(rpc(QStringLiteral("eth_gasPrice")).toString());
}

QString Ganache::snapshot() const
{
    return rpc(QStringLiteral("evm_snapshot")).toString();
}

void Ganache::revert(const QString &id) const
{
    // Reverting uses the snapshot up, along with those taken after it; to return to the same point
    // again, take a new one.
    if (!rpc(QStringLiteral("evm_revert"), {id}).toBool())
        throw failure(QStringLiteral("evm_revert failed"));
}

} // namespace testing_support

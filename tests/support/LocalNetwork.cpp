/*
 * Brings up two local chains, puts contracts and balances on them, and starts the HTTP servers and
 * feature peers that stand for the wallet's outside services. Construction runs in a fixed order:
 * startChains(), then replay or recording is switched on, then deploy(), then serve(), because
 * each step uses what the one before it left in the members. kept() adds a folder that outlives
 * the run: a JSON record of the set-up's calls lets the same set-up code run again over existing
 * chains, and a mismatch leads to new chains. Once built, the object mainly hands out ports and
 * settings, reads balances and sends transfers that are checked by their receipts.
 */
#include "support/LocalNetwork.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTcpServer>
#include <QUrl>

#include <stdexcept>

#include "core/abi/ContractAbi.h"
#include "core/contracts/Erc20.h"
#include "core/eth/Address.h"
#include "core/eth/Hex.h"
#include "core/settings/InstallSettings.h"
#include "support/ChainIndex.h"
#include "support/Deploy.h"
#include "support/LocalExplorers.h"
#include "support/LocalServices.h"
#include "support/TaskRunner.h"
#include "support/UniswapFixture.h"

namespace testing_support {

namespace {

// Units in one coin or token at 18 decimals, which is also the default of Token::decimals.
const BigInt kWhole("1000000000000000000");
// Starts of the chains before a port taken each time is given up on.
constexpr int kPortAttempts = 4;

// Turns a count of coins into units: whole(5) is 5 followed by 18 zeros. The product is a BigInt,
// since even whole(1000000) is far beyond 64 bits.
BigInt whole(int amount)
{
    return kWhole * amount;
}

// The text is stored as UTF-8, which is how kept() reads what() back when it gives the reason for
// new chains.
std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

// The port when nothing listens on it yet, else 0 (any free one).
quint16 usable(quint16 port)
{
    // Zero already asks for any free port, so there is nothing to probe.
    if (port == 0)
        return 0;
    // The probe closes when it goes out of scope, so the port is free again for the caller.
    // Nothing reserves it in between, which is why startChains() and startServer() both cope with
    // a port that was taken after this check.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port) ? port : 0;
}

// Options for one chain. With a chain folder its database goes into a subfolder named by the id,
// for example <folder>/9898, so a later start finds the same chain whatever port it gets. Without
// one, databaseFolder keeps its default.
Ganache::Options chainOptions(int chainId, quint16 port, const QString &chainFolder)
{
    Ganache::Options options;
    options.chainId = chainId;
    options.balanceEther = 10000;
    options.port = usable(port);
    if (!chainFolder.isEmpty())
        options.databaseFolder = QDir(chainFolder).filePath(QString::number(chainId));
    return options;
}

// The set-up's calls on each chain, recorded when the chains were made, and
// the block the set-up ended on: {"<chain id>": {"calls": [...], "block": {...}}}.
QString recordFile(const QString &chainFolder)
{
    return QDir(chainFolder).filePath(QStringLiteral("setup.json"));
}

// A missing file, unreadable JSON or JSON that is not an object all come back as an empty object,
// which kept() takes to mean that there is nothing to replay.
QJsonObject readRecord(const QString &chainFolder)
{
    QFile file(recordFile(chainFolder));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The number stays the hex text the node gave, so endReplay() can pass it back to
// eth_getBlockByNumber as it is. The false argument asks for transaction hashes instead of whole
// transactions.
QJsonObject latestBlock(const Ganache &chain)
{
    const QJsonObject block =
        chain.rpc(QStringLiteral("eth_getBlockByNumber"), {QStringLiteral("latest"), false}).toObject();
    return {{QStringLiteral("number"), block.value(QLatin1String("number"))},
            {QStringLiteral("hash"), block.value(QLatin1String("hash"))}};
}

// Tries the wanted port and falls back to any free one, so the port in use can differ from the one
// asked for. Callers learn the real one from port() or origin().
std::unique_ptr<HttpFake> startServer(quint16 port)
{
    if (usable(port) != 0) {
        try {
            return std::make_unique<HttpFake>(nullptr, port);
        } catch (const std::exception &) {
            // Taken meanwhile: any free port will do.
        }
    }
    return std::make_unique<HttpFake>();
}

// Sends and waits for a successful receipt. A plain payment to an account
// gets the limit wallets give it (the Polygon explorer's fee is the limit
// times the price).
QString sendOk(const Ganache &chain, int fromIndex, const QString &to, const BigInt &value, const QByteArray &data = {})
{
    // Empty data alone does not make a plain payment: wrapping coins sends value without data to
    // the WBRV contract, whose code needs more than 21000 gas. Only an address whose code is "0x"
    // gets the low limit. With data present the code lookup is skipped.
    const bool toAccount = data.isEmpty()
                           && chain.rpc(QStringLiteral("eth_getCode"), {to, QStringLiteral("latest")}).toString()
                                  == QLatin1String("0x");
    const QString hash = chain.sendTransaction(fromIndex, to, value, data, toAccount ? 21000 : 200000);
    // A mined transaction can still have reverted; its receipt then has status 0x0 and the set-up
    // must not go on as if it had worked.
    if (chain.receipt(hash).value(QLatin1String("status")).toString() != QLatin1String("0x1"))
        throw failure(QStringLiteral("transaction %1 failed").arg(hash));
    return hash;
}

// The recipient and amount travel in the call data, so the transaction itself goes to the token
// contract with value 0.
QByteArray transferCall(const QString &to, const BigInt &amount)
{
    return Erc20::abi()->function(QStringLiteral("transfer")).encodeCall({to, amount});
}

quint16 portOf(const QJsonObject &settings, const char *key)
{
    const QUrl url(settings.value(QLatin1String(key)).toString());
    if (url.host() != QLatin1String("127.0.0.1"))
        return 0;
    return quint16(qBound(0, url.port(0), 65535));
}

// Returns a reference to the one static pointer, so shared() and stopShared() both read and change
// the same slot.
LocalNetwork *&sharedNetwork()
{
    static LocalNetwork *network = nullptr;
    return network;
}
// Clearing the pointer lets a later shared() build a new profile instead of returning a deleted
// one.
void stopShared()
{
    delete sharedNetwork();
    sharedNetwork() = nullptr;
}

} // namespace

LocalNetwork::LocalNetwork() : LocalNetwork(Ports{}) {}

// Without a folder and a record the chains are set up anew, and nothing is recorded or replayed.
LocalNetwork::LocalNetwork(Ports ports) : LocalNetwork(ports, QString(), QJsonObject()) {}

// With a chain folder and no record, new chains are set up there and the
// set-up is recorded; with a record, the set-up is replayed on the kept chains.
LocalNetwork::LocalNetwork(Ports ports, const QString &chainFolder, const QJsonObject &record)
    : m_chainsKept(!record.isEmpty())
{
    // Replay or recording has to be switched on between the chains' start and deploy(), because
    // deploy() and serve() make the calls concerned.
    startChains(ports, chainFolder);
    for (const Ganache *chain : {m_chain.get(), m_polygon.get()}) {
        if (m_chainsKept)
            chain->replay(
                record.value(QString::number(chain->chainId())).toObject().value(QLatin1String("calls")).toArray());
        else if (!chainFolder.isEmpty())
            chain->record();
    }
    deploy();
    serve(ports);
    // Checked only after serve(), as the peers made there also act on the chains and their calls
    // belong to the record.
    if (m_chainsKept) {
        endReplay(record);
        return;
    }
    if (chainFolder.isEmpty())
        return;
    // Written last and through QSaveFile, so setup.json appears only when the whole set-up
    // succeeded. A run that stops earlier leaves no record, and the next start makes new chains.
    QSaveFile out(recordFile(chainFolder));
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(takeRecord()).toJson(QJsonDocument::Compact)) < 0
        || !out.commit())
        throw failure(QStringLiteral("cannot write %1: %2").arg(recordFile(chainFolder), out.errorString()));
}

// Tries the recorded set-up on the kept chains first, and on failure empties the folder and starts
// over. The reason for doing so is stored in the new profile; it stays empty when the chains were
// kept.
std::unique_ptr<LocalNetwork> LocalNetwork::kept(Ports ports, const QString &chainFolder)
{
    QString reason = QStringLiteral("none were kept");
    const QJsonObject record = readRecord(chainFolder);
    if (!record.isEmpty()) {
        try {
            return std::unique_ptr<LocalNetwork>(new LocalNetwork(ports, chainFolder, record));
        } catch (const Ganache::PortTaken &) {
            // This handler stands before the general one, which would otherwise go on to delete
            // chains that are intact.
            throw; // the chains' files are as they were: they stay for the next start
        } catch (const std::exception &error) {
            // The set-up changed since, or the chains' files are damaged or gone.
            reason = QString::fromUtf8(error.what());
        }
    }
    // A failed attempt's chain objects are already destroyed by the time the handler ran, so they
    // no longer exist when their folder is removed.
    if (!QDir(chainFolder).removeRecursively() || !QDir().mkpath(chainFolder))
        throw failure(QStringLiteral("cannot empty %1").arg(chainFolder));
    // Plain new is needed because std::make_unique cannot reach the private constructor.
    auto made = std::unique_ptr<LocalNetwork>(new LocalNetwork(ports, chainFolder, QJsonObject()));
    made->m_newChainsReason = reason;
    return made;
}

// Starts both chains together and stores them only when both are up. The options' order decides
// which is which: the first is the own network, the second Polygon.
void LocalNetwork::startChains(const Ports &ports, const QString &chainFolder)
{
    QList<Ganache::Options> options{chainOptions(9898, ports.chain, chainFolder),
                                    chainOptions(137, ports.polygon, chainFolder)};
    std::vector<std::unique_ptr<Ganache>> chains;
    // A port may be taken between its check and the chain's start, the
    // last run's or a free one alike: any free ports will do then, the
    // chains being found by their folders, not their ports.
    for (int attempt = 1; chains.empty(); ++attempt) {
        try {
            chains = Ganache::startAll(options);
        } catch (const Ganache::PortTaken &) {
            // With four attempts, a taken port leads to up to three more tries on free ports, and
            // the fourth failure is passed on as PortTaken, which kept() tells apart from other
            // errors.
            if (attempt == kPortAttempts)
                throw;
            options[0].port = options[1].port = 0;
        } catch (const std::exception &) {
            // Another error is retried only while a fixed port was still asked for, as that port
            // may be the cause. With both ports already free to choose, a retry would change
            // nothing, so the error goes out at once.
            if (options[0].port == 0 && options[1].port == 0)
                throw;
            options[0].port = options[1].port = 0;
        }
    }
    m_chain = std::move(chains[0]);
    m_polygon = std::move(chains[1]);
}

// Keys the record by the chain id as text, the form in which the constructor and endReplay() look
// it up. The calls are taken before the latest block is read, so that read is not among them.
QJsonObject LocalNetwork::takeRecord() const
{
    QJsonObject record;
    for (const Ganache *chain : {m_chain.get(), m_polygon.get()})
        record.insert(QString::number(chain->chainId()), QJsonObject{{QStringLiteral("calls"), chain->takeRecord()},
                                                                     {QStringLiteral("block"), latestBlock(*chain)}});
    return record;
}

// The replay must have used the whole record, and each chain must still hold
// the block its set-up ended on: a chain made anew without it would answer
// the replayed set-up's reads from nothing.
void LocalNetwork::endReplay(const QJsonObject &record) const
{
    for (const Ganache *chain : {m_chain.get(), m_polygon.get()}) {
        // Replay ends before the block is asked for, so the question below comes after the
        // recorded calls and is not one of them.
        chain->endReplay();
        const QJsonObject end =
            record.value(QString::number(chain->chainId())).toObject().value(QLatin1String("block")).toObject();
        // Asks for the recorded block by number, not for the latest one, because earlier runs may
        // have mined more. If the set-up ended on block 0x50 and the chain now stands at 0x60,
        // block 0x50 is still the one compared. The hash is compared because any chain that is
        // long enough has a block of that number.
        const QJsonObject block =
            chain->rpc(QStringLiteral("eth_getBlockByNumber"), {end.value(QLatin1String("number")), false}).toObject();
        // The test for an empty record entry matters: without it two missing hashes would compare
        // equal and the check would pass.
        if (end.isEmpty() || block.value(QLatin1String("hash")) != end.value(QLatin1String("hash")))
            throw failure(QStringLiteral("chain %1 no longer holds the block its set-up ended on").arg(chain->chainId()));
    }
}

// Members go in reverse order of declaration, so the feature peers are destroyed before the
// servers and chains they were given by reference. Keep that order in the class when adding
// members.
LocalNetwork::~LocalNetwork() = default;

// If construction throws, the pointer stays null and the next call tries again. The post routine
// is registered only after success and runs when the application object is destroyed.
LocalNetwork &LocalNetwork::shared()
{
    if (!sharedNetwork()) {
        sharedNetwork() = new LocalNetwork();
        qAddPostRoutine(stopShared);
    }
    return *sharedNetwork();
}

// Puts the contracts on both chains and fills the addresses that serve() and the getters use. With
// kept chains this same code runs again under replay, so changing its steps can make an old record
// unusable; kept() then makes new chains.
void LocalNetwork::deploy()
{
    const Ganache &c = *m_chain;
    const QString wbrv = deployTestContract(c, QStringLiteral("WrappedCoin"), {}, kDeployerIndex);
    const UniswapFixture uni = UniswapFixture::deploy(c, kDeployerIndex, wbrv);
    const QString brvn = deployTestContract(c, QStringLiteral("TestToken"), {"Brevane Node", "BRVN", whole(1000000)},
                                            kDeployerIndex);
    // 1 BRVN is about 0.05 WBRV.
    uni.addLiquidityWithCoin(c, brvn, whole(4000), whole(200), kDeployerIndex);
    // The addresses are kept for settings() and the peers; the pool's is lowered to match the
    // other contract getters.
    m_factory = uni.factory;
    m_router = uni.router;
    m_pool = uni.pair(c, brvn, wbrv).toLower();

    const QString funded = fundedAddress();
    sendOk(c, kDeployerIndex, funded, whole(5));
    sendOk(c, kDeployerIndex, brvn, 0, transferCall(funded, whole(500)));
    // Sent by the funded account itself, so the wrapped coins are credited to it: 10 coins leave
    // its balance and 10 WBRV arrive.
    sendOk(c, kFundedIndex, wbrv, whole(10)); // the wrapped coin's receive() deposits

    // Another deployer on Polygon: the same account's first contract would
    // get WBRV's address, and the wallet keeps one token row per address.
    const Ganache &p = *m_polygon;
    const int polygonDeployer = kDeployerIndex + 1;
    const QString wmatic = deployTestContract(p, QStringLiteral("TestToken"), {"Wrapped Matic", "WMATIC", whole(1000000)},
                                              polygonDeployer);
    sendOk(p, polygonDeployer, funded, whole(2));
    sendOk(p, polygonDeployer, wmatic, 0, transferCall(funded, whole(100)));

    // Must be filled before serve(), which looks up BRVN, WBRV and WMATIC here and publishes the
    // list in this order.
    m_tokens = {{QStringLiteral("BRVN"), QStringLiteral("Brevane Node"), brvn, 9898},
                {QStringLiteral("WBRV"), QStringLiteral("Wrapped BRV"), wbrv, 9898},
                {QStringLiteral("WMATIC"), QStringLiteral("Wrapped Matic"), wmatic, 137}};
}

// Starts the servers first, because the feature peers made further down take references to them,
// and ends by reading the mined blocks into the explorers' indexes.
void LocalNetwork::serve(const Ports &ports)
{
    m_explorer = startServer(ports.explorer);
    m_polygonExplorer = startServer(ports.polygonExplorer);
    m_makerApi = startServer(ports.makerApi);
    m_tokenServer = startServer(ports.tokenServer);
    m_priceApi = startServer(ports.priceApi);
    m_ipInfo = startServer(ports.ipInfo);
    m_webHost = startServer(ports.webHost);

    // The indexes are handed to the explorers by value and refreshed through these objects at the
    // end, which relies on the copies sharing what was read.
    const ChainIndex ownIndex(m_chain->rpcUrl());
    const ChainIndex polygonIndex(m_polygon->rpcUrl());
    serveOwnExplorer(*m_explorer, ownIndex);
    servePolygonExplorer(*m_polygonExplorer, polygonIndex, QString::fromLatin1(kPolygonApiKey));
    const Token brvn = token(QStringLiteral("BRVN"));
    serveMakerApi(*m_makerApi, QString::fromLatin1(kBrvUsd), {m_chain->rpcUrl(), m_router, brvn.address, wrappedCoin()});
    QJsonArray list;
    // Published addresses are in checksum case although m_tokens holds them in lower case. The
    // logo path uses the lowered symbol, so BRVN gets /logos/brvn.png on the token server's own
    // origin.
    for (const Token &t : std::as_const(m_tokens))
        list.append(QJsonObject{
            {QStringLiteral("chainId"), t.chainId},
            {QStringLiteral("address"), eth::Address::parse(t.address).toChecksumHex()},
            {QStringLiteral("name"), t.name},
            {QStringLiteral("symbol"), t.symbol},
            {QStringLiteral("decimals"), t.decimals},
            {QStringLiteral("logoURI"), m_tokenServer->url(QStringLiteral("/logos/%1.png").arg(t.symbol.toLower()))}});
    serveTokenServer(*m_tokenServer, list);
    servePriceApi(*m_priceApi, {{QStringLiteral("matic-network"), kMaticUsd}});
    serveIpInfo(*m_ipInfo);
    serveWebHost(*m_webHost, QStringLiteral(WALLET_VERSION));
    m_node = std::make_unique<LocalNode>(*m_chain, *m_makerApi, kDeployerIndex);
    // BRVN and WBRV are passed with their addresses on 9898 and WMATIC with its address on 137,
    // the chain where deploy() made each of them.
    m_bridge = std::make_unique<LocalBridge>(
        *m_chain, *m_polygon, *m_tokenServer, *m_makerApi,
        QList<LocalBridge::BridgedToken>{{QStringLiteral("BRVN"), brvn.address, QString()},
                                         {QStringLiteral("WBRV"), wrappedCoin(), QString()},
                                         {QStringLiteral("WMATIC"), QString(), token(QStringLiteral("WMATIC")).address}},
        kDeployerIndex, fundedAddress());
    m_staking = std::make_unique<LocalStaking>(*m_chain, *m_tokenServer, brvn.address, kDeployerIndex);
    m_nft = std::make_unique<LocalNft>(*m_chain, *m_webHost, brvn.address, kDeployerIndex);
    // The member rewards' NFTs are minted on the NFT screen's contract.
    m_nftRewards = std::make_unique<LocalNftRewards>(*m_chain, kDeployerIndex, brvn.address, fundedAddress(), m_nft->nft());
    // The NFT peer is finished in a second step, because it needs the rewards' NFTs while the
    // rewards peer first needed its contract.
    m_nft->completeProfile(m_router, wrappedCoin(), m_nftRewards->profileNfts());
    m_node->completeProfile(brvn.address, m_router, wrappedCoin());
    // The explorers read what the set-up mined now, so a test's first
    // explorer answer reads only its own blocks (hundreds of blocks read on
    // a loaded machine took longer than a test waits for an answer).
    runTask(ownIndex.refresh());
    runTask(polygonIndex.refresh());
}

// The ports actually in use, which may differ from those asked for. The values are matched to the
// fields of Ports by position, so both lists must keep the same order.
LocalNetwork::Ports LocalNetwork::ports() const
{
    return {m_chain->port(),       m_polygon->port(),  m_explorer->port(), m_polygonExplorer->port(), m_makerApi->port(),
            m_tokenServer->port(), m_priceApi->port(), m_ipInfo->port(),   m_webHost->port()};
}

// Reads back the keys that settings() writes, in the field order of Ports, so a later run can ask
// for the same ports. A setting that points away from this machine gives 0 for its port.
LocalNetwork::Ports LocalNetwork::portsIn(const QJsonObject &settings)
{
    return {portOf(settings, "mainnetRpcUrl"),  portOf(settings, "polygonRpcUrl"),
            portOf(settings, "explorerOrigin"), portOf(settings, "polygonExplorerApiOrigin"),
            portOf(settings, "makerApiOrigin"), portOf(settings, "tokenServerOrigin"),
            portOf(settings, "priceApiOrigin"), portOf(settings, "ipInfoOrigin"),
            portOf(settings, "makerWebHost")};
}

// Covers the seven HTTP servers; the two chains are not affected.
void LocalNetwork::setRecordRequests(bool record) const
{
    for (HttpFake *server : {m_explorer.get(), m_polygonExplorer.get(), m_makerApi.get(), m_tokenServer.get(),
                             m_priceApi.get(), m_ipInfo.get(), m_webHost.get()})
        server->setRecordRequests(record);
}

Ganache &LocalNetwork::chain(int chainId) const
{
    if (chainId == m_chain->chainId())
        return *m_chain;
    if (chainId == m_polygon->chainId())
        return *m_polygon;
    throw failure(QStringLiteral("no local chain %1").arg(chainId));
}

// The symbol must match exactly, case included. The result is a copy, so changing it does not
// change the network's list.
LocalNetwork::Token LocalNetwork::token(const QString &symbol) const
{
    for (const Token &t : m_tokens)
        if (t.symbol == symbol)
            return t;
    throw failure(QStringLiteral("no token %1 on the local network").arg(symbol));
}

// Builds the values from the running servers, so they hold the real ports. Values from the peers
// are inserted last and replace an entry above that has the same key.
QJsonObject LocalNetwork::settings() const
{
    const QString explorer = m_explorer->origin();
    const QString polygonExplorer = m_polygonExplorer->origin();
    QJsonObject values{
        {QStringLiteral("explorerOrigin"), explorer},
        {QStringLiteral("polygonExplorerApiOrigin"), polygonExplorer},
        {QStringLiteral("polygonExplorerApiKey"), QString::fromLatin1(kPolygonApiKey)},
        {QStringLiteral("makerApiOrigin"), m_makerApi->origin()},
        {QStringLiteral("tokenServerOrigin"), m_tokenServer->origin()},
        {QStringLiteral("priceApiOrigin"), m_priceApi->origin()},
        {QStringLiteral("ipInfoOrigin"), m_ipInfo->origin()},
        {QStringLiteral("makerWebHost"), m_webHost->origin()},
        {QStringLiteral("mainnetChainIcon"), m_tokenServer->url(QStringLiteral("/logo.png"))},
        {QStringLiteral("mainnetExplorerUrl"), explorer},
        {QStringLiteral("mainnetRpcUrl"), m_chain->rpcUrl()},
        {QStringLiteral("mainnetWsRpcUrl"), m_chain->wsUrl()},
        // The test network is never listed (a debug row); it points here
        // too, so nothing of the profile reaches outside this machine.
        {QStringLiteral("testnetExplorerUrl"), explorer},
        {QStringLiteral("testnetRpcUrl"), m_chain->rpcUrl()},
        {QStringLiteral("testnetWsRpcUrl"), m_chain->wsUrl()},
        {QStringLiteral("polygonChainIcon"), m_tokenServer->url(QStringLiteral("/logos/polygon.png"))},
        {QStringLiteral("polygonExplorerUrl"), polygonExplorer},
        {QStringLiteral("polygonRpcUrl"), m_polygon->rpcUrl()},
        {QStringLiteral("polygonWsRpcUrl"), m_polygon->wsUrl()},
        {QStringLiteral("wrappedCoinContract"), wrappedCoin()},
        {QStringLiteral("routerContract"), m_router},
        {QStringLiteral("nodeTokenContract"), token(QStringLiteral("BRVN")).address},
    };
    // Each feature's peers add the settings that point at them.
    for (const QJsonObject &part : {m_node->settings(), m_nft->settings(), m_nftRewards->settings(), m_staking->settings()})
        for (auto it = part.begin(); it != part.end(); ++it)
            values.insert(it.key(), it.value());
    return values;
}

// Values pass through toString(), which turns anything but a JSON string into an empty text, so
// settings() and the peers have to supply strings.
void LocalNetwork::useSettings() const
{
    const QJsonObject values = settings();
    for (auto it = values.begin(); it != values.end(); ++it)
        InstallSettings::instance().setValue(it.key(), it.value().toString());
}

void LocalNetwork::writeSettingsFile(const QString &path) const
{
    // Starts empty, so a file that does not exist yet ends up with the profile's settings alone.
    QJsonObject merged;
    QFile in(path);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            throw failure(QStringLiteral("cannot read %1: %2").arg(path, in.errorString()));
        const QJsonDocument doc = QJsonDocument::fromJson(in.readAll());
        // Stops here instead of treating a damaged file as empty, since writing would then drop
        // the other keys it held.
        if (!doc.isObject())
            throw failure(QStringLiteral("%1 is not a JSON object; move it away first").arg(path));
        merged = doc.object();
    }
    // The profile's values win over those in the file; keys it does not name are kept.
    const QJsonObject values = settings();
    for (auto it = values.begin(); it != values.end(); ++it)
        merged.insert(it.key(), it.value());

    // QSaveFile does not create missing folders, so the parent folder has to be made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    // Owner-only before anything is written: the file keeps the secrets.
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw failure(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
    out.write(QJsonDocument(merged).toJson(QJsonDocument::Indented));
    // QSaveFile remembers a failed write, so commit() reports that too. The file at the path is
    // replaced only on success; otherwise its old content stays.
    if (!out.commit())
        throw failure(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
}

// Asks the contract through eth_call, which reads the state without mining a transaction. The
// answer is in units: 500 BRVN come back as 500 times 10^18.
BigInt LocalNetwork::tokenBalance(const QString &symbol, const QString &owner) const
{
    const Token t = token(symbol);
    const ethabi::Function &balanceOf = Erc20::abi()->function(QStringLiteral("balanceOf"));
    const QJsonObject call{{QStringLiteral("to"), t.address},
                           {QStringLiteral("data"), eth::toHex(balanceOf.encodeCall({owner}))}};
    const QJsonValue answer = chain(t.chainId).rpc(QStringLiteral("eth_call"), {call, QStringLiteral("latest")});
    return balanceOf.decodeOutput(eth::fromHex(answer.toString())).at(0).toInteger();
}

// The amount is in units, and the hash is returned only after a successful receipt. An unknown
// chain id or a failed transaction throws.
QString LocalNetwork::transferCoin(int chainId, const QString &to, const BigInt &amount, int fromIndex) const
{
    return sendOk(chain(chainId), fromIndex, to, amount);
}

// The chain follows from the token, so WMATIC moves on 137 and BRVN on 9898. The sending account
// needs the tokens and also some of that chain's coin for gas.
QString LocalNetwork::transferToken(const QString &symbol, const QString &to, const BigInt &amount, int fromIndex) const
{
    const Token t = token(symbol);
    return sendOk(chain(t.chainId), fromIndex, t.address, 0, transferCall(to, amount));
}

} // namespace testing_support

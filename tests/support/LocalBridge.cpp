/*
 * Deploys a bridge and a handler on each of two chains, ties the tokens to them by resource id,
 * and serves the matching configuration and transfer history over HTTP. The constructor does this
 * in a fixed order: resource ids, contracts, configuration, history, and the routes last, because
 * each step uses results of the ones before. The routes read the members at request time, so the
 * setters change the next answer without registering anything again. Calls to the contracts after
 * set-up go through sendOk for transactions and read for queries.
 */
#include "support/LocalBridge.h"

#include <QJsonObject>
#include <QUrlQuery>

#include <stdexcept>

#include "core/abi/ContractAbi.h"
#include "core/eth/Address.h"
#include "core/eth/Hex.h"
#include "support/Contracts.h"
#include "support/Deploy.h"

namespace testing_support {

namespace {

using Reply = HttpFake::Reply;

// Parses an artifact's ABI on first use and keeps it for the rest of the run. The reference points
// into the hash, and adding another artifact may move the entries, so use it before asking for a
// different name.
const ethabi::ContractAbi &artifactAbi(const char *name)
{
    static QHash<QString, ethabi::ContractAbi> abis;
    const QString key = QString::fromLatin1(name);
    if (!abis.contains(key))
        abis.insert(key, ethabi::ContractAbi::fromJson(contractArtifact(key).abi));
    return abis[key];
}

// Sends a call that carries no coins, with a gas limit of 300000, and checks its receipt. A
// reverted transaction still has a receipt, so the status is what tells success; anything but
// "0x1" throws with the transaction's hash.
void sendOk(const Ganache &chain, int fromIndex, const QString &to, const QByteArray &data)
{
    const QString hash = chain.sendTransaction(fromIndex, to, 0, data, 300000);
    if (chain.receipt(hash).value(QLatin1String("status")).toString() != QLatin1String("0x1"))
        throw std::runtime_error(QStringLiteral("bridge set-up transaction %1 failed").arg(hash).toStdString());
}

// Calls a function that takes no arguments on the latest block and returns its first output. An
// integer comes back as decimal text, because a JSON number is a double: 12345678901234567 would
// turn into 12345678901234568. Other values come back as the hex of their bytes.
QJsonValue read(const Ganache &chain, const char *artifact, const QString &contract, const QString &function)
{
    const ethabi::Function &f = artifactAbi(artifact).function(function);
    const QJsonObject call{{QStringLiteral("to"), contract}, {QStringLiteral("data"), eth::toHex(f.encodeCall({}))}};
    const QByteArray answer = eth::fromHex(
        chain.rpc(QStringLiteral("eth_call"), {call, QStringLiteral("latest")}).toString());
    const ethabi::Value value = f.decodeOutput(answer).at(0);
    if (value.isInteger())
        return QString::fromStdString(value.toInteger().str());
    return eth::toHex(value.toBytes());
}

// A bridge and its handler on one chain, with the tokens' resources set.
LocalBridge::Side deploySide(const Ganache &chain, int domain, const BigInt &fee, int deployerIndex,
                             const QList<QPair<QString, QString>> &resources, const QString &relay)
{
    LocalBridge::Side side;
    // The bridge goes first because the handler's constructor takes its address. The same account
    // deploys both and then sends the adminSetResource calls.
    side.bridge = deployTestContract(chain, QStringLiteral("TestBridge"), {BigInt(domain), fee}, deployerIndex);
    side.handler = deployTestContract(chain, QStringLiteral("TestErc20Handler"), {side.bridge}, deployerIndex);
    side.relay = relay;
    const ethabi::Function &setResource = artifactAbi("TestBridge").function(QStringLiteral("adminSetResource"));
    for (const auto &[resource, token] : resources)
        sendOk(chain, deployerIndex, side.bridge, setResource.encodeCall({side.handler, eth::fromHex(resource), token}));
    return side;
}

// One network's object in the configuration. The gas need is a QJsonValue so that the caller
// chooses between a number and a text.
QJsonObject entry(const QString &name, int domain, const LocalBridge::Side &side, const QString &endpoint,
                  const QJsonValue &gasNeed, const QJsonArray &tokens)
{
    return QJsonObject{{QStringLiteral("name"), name},          {QStringLiteral("id"), domain},
                       {QStringLiteral("bridge"), side.bridge}, {QStringLiteral("erc20Handler"), side.handler},
                       {QStringLiteral("endpoint"), endpoint},  {QStringLiteral("relay"), side.relay},
                       {QStringLiteral("gasNeed"), gasNeed},    {QStringLiteral("tokens"), tokens}};
}

} // namespace

LocalBridge::LocalBridge(const Ganache &own, const Ganache &polygon, HttpFake &tokenServer, HttpFake &makerApi,
                         const QList<BridgedToken> &tokens, int deployerIndex, const QString &fundedAddress)
    : m_ownChain(own), m_deployerIndex(deployerIndex)
{
    QList<QPair<QString, QString>> ownResources, polygonResources;
    QJsonArray ownTokens, polygonTokens;
    int n = 0;
    for (const BridgedToken &t : tokens) {
        // The token's place in the list, from 1, as 64 hex digits padded with zeros: the first
        // token gets "0x", 63 zeros and "1", the tenth ends in "a". The same list therefore gives
        // the same ids on every run.
        const QString resource = QStringLiteral("0x%1").arg(++n, 64, 16, QLatin1Char('0'));
        m_resources.insert(t.symbol, resource);
        const QJsonObject item{{QStringLiteral("symbol"), t.symbol}, {QStringLiteral("resourceId"), resource}};
        // Both entries list every token, so a history entry names it on either side.
        ownTokens.append(item);
        polygonTokens.append(item);
        // A token without a contract on a chain is still listed in that chain's entry, but its
        // resource is not set on the bridge there.
        if (!t.ownContract.isEmpty())
            ownResources.append({resource, t.ownContract});
        if (!t.polygonContract.isEmpty())
            polygonResources.append({resource, t.polygonContract});
    }
    m_own = deploySide(own, kOwnDomain, kOwnFee, deployerIndex, ownResources,
                       QStringLiteral("0x00000000000000000000000000000000000b0001"));
    // Another deployer on Polygon, as the profile's own contracts there.
    m_polygon = deploySide(polygon, kPolygonDomain, BigInt("1000000000000000"), deployerIndex + 1, polygonResources,
                           QStringLiteral("0x00000000000000000000000000000000000b0002"));
    // The gas need as a number on one entry and as a text on the other: the service sends both.
    m_defaultConfig = QJsonArray{entry(QStringLiteral("Brevane"), kOwnDomain, m_own, own.rpcUrl(), kGasNeed, ownTokens),
                                 entry(QStringLiteral("Polygon"), kPolygonDomain, m_polygon, polygon.rpcUrl(),
                                       QString::number(kGasNeed), polygonTokens)};
    // The default stays apart from what is served, so resetConfig() can bring it back after a test
    // has replaced it.
    m_config = m_defaultConfig;
    // Built after both deployments, since it takes the bridges' addresses as they are now.
    m_deposits = std::make_unique<LocalBridgeHistory>(QList<LocalBridgeHistory::Bridge>{
        {own.rpcUrl(), m_own.bridge, kOwnDomain}, {polygon.rpcUrl(), m_polygon.bridge, kPolygonDomain}});

    const qint64 day = 24LL * 3600 * 1000;
    const qint64 start = 1765000000000LL;
    // value() falls back to defaults, so an empty token list does not fail here; the two entries
    // then carry an empty resource id.
    const QString resource = m_resources.value(tokens.value(0).symbol);
    // One transfer with a destination hash and, a day later (1765086400000 ms), one still without
    // it, where the hash is the text "null" and not a JSON null.
    setHistory(fundedAddress,
               {historyEntry(3, kOwnDomain, kPolygonDomain, resource, QStringLiteral("25"),
                             QStringLiteral("0x") + QString(64, QLatin1Char('a')),
                             QStringLiteral("0x") + QString(64, QLatin1Char('b')), start),
                historyEntry(1, kOwnDomain, kPolygonDomain, resource, QStringLiteral("2.5"),
                             QStringLiteral("0x") + QString(64, QLatin1Char('c')), QStringLiteral("null"), start + day)});
    serve(tokenServer, makerApi);
}

// Throws for a symbol that was not in the constructor's list, so a misspelt name stops the test
// instead of giving an empty id.
QString LocalBridge::resourceId(const QString &symbol) const
{
    if (!m_resources.contains(symbol))
        throw std::runtime_error(QStringLiteral("no bridged token %1").arg(symbol).toStdString());
    return m_resources.value(symbol);
}

void LocalBridge::setPolygonRelay(const QString &relay)
{
    m_polygon.relay = relay.toLower();
    // Index 1 is the Polygon entry, by the order the constructor lists them in. at() gives a copy,
    // so the changed object has to be put back with replace().
    QJsonObject polygonEntry = m_defaultConfig.at(1).toObject();
    polygonEntry.insert(QStringLiteral("relay"), m_polygon.relay);
    m_defaultConfig.replace(1, polygonEntry);
    // This also drops whatever setConfig() had put in place, so call setConfig() after this
    // method, not before.
    m_config = m_defaultConfig;
}

// Chain ids go out as text while the status and the timestamp are numbers; the amount is text, so
// its digits are kept as given.
QJsonObject LocalBridge::historyEntry(int status, int sourceDomain, int destinationDomain, const QString &resourceId,
                                      const QString &amount, const QString &depositHash, const QString &destinationHash,
                                      qint64 timestampMs)
{
    return QJsonObject{{QStringLiteral("transactionDepositTimestamp"), timestampMs},
                       {QStringLiteral("transactionStatus"), status},
                       {QStringLiteral("transactionDepositSourceChain"), QString::number(sourceDomain)},
                       {QStringLiteral("transactionDepositDestinationChain"), QString::number(destinationDomain)},
                       {QStringLiteral("transactionDepositResourceID"), resourceId},
                       {QStringLiteral("transactionDepositAmount"), amount},
                       {QStringLiteral("transactionDepositHash"), depositHash},
                       {QStringLiteral("transactionDestinationHash"), destinationHash}};
}

// Sent from the account that deployed the bridge. It returns after the receipt has been checked,
// so a later read sees the new fee. The method is const because only the chain changes, not this
// object.
void LocalBridge::setOwnFee(const BigInt &fee) const
{
    sendOk(m_ownChain, m_deployerIndex, m_own.bridge,
           artifactAbi("TestBridge").function(QStringLiteral("adminChangeFee")).encodeCall({fee}));
}

BigInt LocalBridge::lastAmount() const
{
    // read() hands the integer over as decimal text, and BigInt takes it from there without loss.
    return BigInt(
        read(m_ownChain, "TestErc20Handler", m_own.handler, QStringLiteral("lastAmount")).toString().toStdString());
}

QString LocalBridge::lastRecipient() const
{
    return read(m_ownChain, "TestErc20Handler", m_own.handler, QStringLiteral("lastRecipient")).toString();
}

void LocalBridge::serve(HttpFake &tokenServer, HttpFake &makerApi)
{
    // Both routes capture `this`, so this object has to stay alive, at the same address, for as
    // long as the two servers can receive requests.
    tokenServer.route(QStringLiteral("/bridgeConfig.json"),
                      [this](const HttpFake::Request &) { return Reply::json(m_config); });
    makerApi.routeAsync(QStringLiteral("/api/v1/bridge/getTrxList"),
                        [this](HttpFake::Request request) { return historyReply(std::move(request)); });
}

QCoro::Task<HttpFake::Reply> LocalBridge::historyReply(HttpFake::Request request) const
{
    // Checked before anything is read from the chains, so the failure answer does not depend on
    // the nodes. The delay applies to it as well.
    if (m_historyFailing)
        co_return Reply::envelope(false, QStringLiteral("Server Error"), QJsonValue::Null, 500).after(m_historyDelayMs);
    // Lower case, to match the keys setHistory() stores.
    const QString address = QUrlQuery(request.query).queryItemValue(QStringLiteral("address")).toLower();
    // Taken before the co_await, so a request keeps the delay that was set when it came in, even
    // if a test changes it while the chains are being read.
    const int delay = m_historyDelayMs;
    QJsonArray entries = m_history.value(address);
    // Text that is not an address skips the chains and gets just what setHistory() stored under
    // it, which is an empty list if there is nothing.
    if (eth::Address::isValidText(address)) {
        const QJsonArray deposits = co_await m_deposits->depositsOf(address);
        // Going backwards while prepending keeps the deposits in their order: [d2, d1] put before
        // [a] gives [d1, a] and then [d2, d1, a].
        for (qsizetype i = deposits.size() - 1; i >= 0; --i)
            entries.prepend(deposits.at(i));
    }
    co_return Reply::envelope(true, QStringLiteral("Bridge transactions"), entries).after(delay);
}

} // namespace testing_support

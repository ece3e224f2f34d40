#pragma once
// The bridge's side of the local network profile: on each chain (9898 and
// 137) a TestBridge with its TestErc20Handler, the bridge configuration
// "/bridgeConfig.json" on the token server and the bridge history
// "/api/v1/bridge/getTrxList" on the maker's API.
//
// The configuration names each chain's bridge, handler, node, relay account
// and bridgeable tokens; the relays start with nothing. The history answers
// per address the deposits it made on the two bridges, newest first
// (LocalBridgeHistory.h), then what a test gave it (the funded account starts
// with two transfers); or "Server Error" with HTTP 500 while failing.
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <memory>

#include "core/common/BigInt.h"
#include "support/Ganache.h"
#include "support/HttpFake.h"
#include "support/LocalBridgeHistory.h"

namespace testing_support {

class LocalBridge
{
public:
    // Domain ids of the two networks in the bridge.
    static constexpr int kOwnDomain = 1;
    static constexpr int kPolygonDomain = 2;
    // Gas units one relayed execution needs (the relay fee is this times the
    // own network's gas price).
    static constexpr int kGasNeed = 100000;
    // What a deposit pays on the own network: not a whole number of gwei,
    // and beyond a double's exact integers.
    static inline const BigInt kOwnFee = BigInt("12345678901234567");

    struct Side
    {
        QString bridge;  // lower case
        QString handler; // lower case
        QString relay;   // lower case
    };

    // `tokens` pairs a symbol with its contract on each chain ("" when it has
    // none there); each gets a resource id and is listed on both entries.
    // Deploys from `deployerIndex` (the next account on Polygon).
    struct BridgedToken
    {
        QString symbol;
        QString ownContract;
        QString polygonContract;
    };
    LocalBridge(const Ganache &own, const Ganache &polygon, HttpFake &tokenServer, HttpFake &makerApi,
                const QList<BridgedToken> &tokens, int deployerIndex, const QString &fundedAddress);

    Side own() const { return m_own; }
    Side polygon() const { return m_polygon; }
    // "0x" + 64 hex digits of a bridged token.
    QString resourceId(const QString &symbol) const;

    // ---- the configuration ----
    QJsonArray defaultConfig() const { return m_defaultConfig; }
    // What "/bridgeConfig.json" answers from now on (any JSON value).
    void setConfig(const QJsonValue &config) { m_config = config; }
    void resetConfig() { m_config = m_defaultConfig; }
    // Points the Polygon entry's relay elsewhere (a fresh address gives a relay short of the fee).
    void setPolygonRelay(const QString &relay);

    // ---- the history ----
    void setHistory(const QString &address, const QJsonArray &entries) { m_history.insert(address.toLower(), entries); }
    void setHistoryFailing(bool failing) { m_historyFailing = failing; }
    // How long the history's answers wait from now on (0: none).
    void setHistoryDelay(int ms) { m_historyDelayMs = ms; }
    // An entry in the answer's shape.
    static QJsonObject historyEntry(int status, int sourceDomain, int destinationDomain, const QString &resourceId,
                                    const QString &amount, const QString &depositHash, const QString &destinationHash,
                                    qint64 timestampMs);

    // ---- on chain ----
    // Changes the own network bridge's fee (wei).
    void setOwnFee(const BigInt &fee) const;
    // The last deposit the own network's handler took: its amount and recipient bytes as hex.
    BigInt lastAmount() const;
    QString lastRecipient() const;

private:
    void serve(HttpFake &tokenServer, HttpFake &makerApi);
    QCoro::Task<HttpFake::Reply> historyReply(HttpFake::Request request) const;

    const Ganache &m_ownChain;
    int m_deployerIndex;
    Side m_own;
    Side m_polygon;
    QHash<QString, QString> m_resources; // symbol -> resource id
    QJsonArray m_defaultConfig;
    QJsonValue m_config;
    QHash<QString, QJsonArray> m_history;
    bool m_historyFailing = false;
    int m_historyDelayMs = 0;
    std::unique_ptr<LocalBridgeHistory> m_deposits;
};

} // namespace testing_support

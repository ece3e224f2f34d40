#pragma once
// The whole wallet's outside world on this machine: the local network profile.
//
// - Two ganache chains on loopback: the own network (chain id 9898) and
//   Polygon (137), both from kPhrase; account 0 (fundedAddress()) is the
//   wallet a user imports with that phrase, account 1 deploys and provides
//   liquidity (account 2 on Polygon, so that no two tokens share an address),
//   the others are spare counterparties.
// - On 9898: WBRV (the wrapped coin, also the router's wrapped coin), the
//   factory and router, BRVN, and a BRVN/WBRV pool. On 137: WMATIC.
// - Account 0 holds the chains' coins from genesis and has received, each in
//   one transfer, 5 BRV (from account 1), 500 BRVN and, by wrapping 10 BRV
//   itself, 10 WBRV; on 137 2 MATIC and 100 WMATIC.
// - One stand-in server per outside service, each on its own loopback port:
//   both explorers (answering from the chains, LocalExplorers.h), the maker's
//   API, token server, price API, IP service and web host (LocalServices.h).
// - The node service: its API beside the maker's API and the node contract
//   on 9898 (LocalNode.h).
// - The bridge: a bridge and its handler on both chains, its configuration on
//   the token server and its history on the maker's API (LocalBridge.h).
// - The NFT member rewards: the reward DAO and the NFTs' levels and mint
//   times on 9898 (LocalNftRewards.h).
// - Staking: both staking contracts, the reward pool and the staking pool
//   API (LocalStaking.h).
// - The NFT market: its two contracts, tokens and pictures (LocalNft.h).
//
// Everything starts in the constructor (a few seconds; throws
// std::runtime_error when a part does not come up) and stops in the
// destructor. kept() makes a profile whose chains live on in a folder from
// run to run (the devnet program's). Setup calls wait with a local event loop: call them from test
// setup, not from inside a coroutine.
//
//   auto &net = testing_support::LocalNetwork::shared();
//   net.useSettings();                       // after a TempRoot
//   ... the wallet's code runs against it ...
//   net.transferCoin(9898, someone, amount); // a transfer on chain
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

#include "core/common/BigInt.h"
#include "support/Ganache.h"
#include "support/HttpFake.h"
#include "support/LocalBridge.h"
#include "support/LocalNft.h"
#include "support/LocalNftRewards.h"
#include "support/LocalNode.h"
#include "support/LocalStaking.h"

namespace testing_support {

class LocalNetwork
{
public:
    static constexpr const char *kPhrase = Ganache::kMnemonic;
    static constexpr int kFundedIndex = 0;
    static constexpr int kDeployerIndex = 1;
    // Prices the services quote; BRVN's follows from the pool.
    static constexpr const char *kBrvUsd = "2.5";
    static constexpr double kMaticUsd = 0.8;
    // The Polygon explorer's key in the settings (34 upper-case letters and digits).
    static constexpr const char *kPolygonApiKey = "LOCALNETWORKPOLYGONKEY000000000000";

    // Loopback ports; 0 (or one that is taken) means any free port.
    struct Ports
    {
        quint16 chain = 0;
        quint16 polygon = 0;
        quint16 explorer = 0;
        quint16 polygonExplorer = 0;
        quint16 makerApi = 0;
        quint16 tokenServer = 0;
        quint16 priceApi = 0;
        quint16 ipInfo = 0;
        quint16 webHost = 0;

        bool operator==(const Ports &) const = default;
    };

    struct Token
    {
        QString symbol;
        QString name;
        QString address; // lower case
        int chainId = 0;
        int decimals = 18;
    };

    LocalNetwork();
    explicit LocalNetwork(Ports ports);
    ~LocalNetwork();
    // The profile whose chains are kept in `chainFolder`: as the last run
    // left them (its transactions included) when the set-up recorded there
    // can be replayed on them, else new chains there, set up and recorded for
    // the next run (chainsKept() false, newChainsReason() says why). The
    // chains are found by their folders, on `ports` where those are free and
    // on other ports where not; a port taken on every try throws
    // Ganache::PortTaken and leaves the folder as it was.
    static std::unique_ptr<LocalNetwork> kept(Ports ports, const QString &chainFolder);
    bool chainsKept() const { return m_chainsKept; }
    QString newChainsReason() const { return m_newChainsReason; }
    LocalNetwork(const LocalNetwork &) = delete;
    LocalNetwork &operator=(const LocalNetwork &) = delete;

    // The program-wide profile, started on first use and stopped when the
    // application object goes.
    static LocalNetwork &shared();

    Ports ports() const;
    // The ports a settings object written by settings() names.
    static Ports portsIn(const QJsonObject &settings);

    // ---- chains and accounts ----
    Ganache &chain() const { return *m_chain; }     // 9898
    Ganache &polygon() const { return *m_polygon; } // 137
    Ganache &chain(int chainId) const;              // either; throws for another id
    QString phrase() const { return QString::fromLatin1(kPhrase); }
    QString fundedAddress() const { return m_chain->address(kFundedIndex); }
    QString address(int index) const { return m_chain->address(index); } // same on both chains

    // ---- contracts (lower-case addresses) ----
    QList<Token> tokens() const { return m_tokens; } // the token list, in its order
    Token token(const QString &symbol) const;        // throws for an unknown symbol
    QString wrappedCoin() const { return token(QStringLiteral("WBRV")).address; }
    QString factory() const { return m_factory; }
    QString router() const { return m_router; }
    QString pool() const { return m_pool; } // the BRVN/WBRV pair

    // ---- stand-in services (tests may add routes or read requests) ----
    HttpFake &explorer() const { return *m_explorer; }
    HttpFake &polygonExplorer() const { return *m_polygonExplorer; }
    HttpFake &makerApi() const { return *m_makerApi; }
    HttpFake &tokenServer() const { return *m_tokenServer; }
    HttpFake &priceApi() const { return *m_priceApi; }
    HttpFake &ipInfo() const { return *m_ipInfo; }
    HttpFake &webHost() const { return *m_webHost; }
    LocalNode &node() const { return *m_node; }
    LocalBridge &bridge() const { return *m_bridge; }
    LocalNftRewards &nftRewards() const { return *m_nftRewards; }
    LocalStaking &staking() const { return *m_staking; }
    LocalNft &nft() const { return *m_nft; }
    // Off for a profile that runs for hours: the servers keep no requests.
    void setRecordRequests(bool record) const;

    // ---- installation settings ----
    // Every setting that points the wallet at the profile: origins, the
    // seeded chain rows' addresses, contract addresses, the explorer key.
    QJsonObject settings() const;
    // Puts settings() into InstallSettings (memory only; tests).
    void useSettings() const;
    // Writes settings() into the owner-only settings file at `path`,
    // keeping every other key it holds (the installation's secrets). Throws
    // std::runtime_error when the file cannot be read or written.
    void writeSettingsFile(const QString &path) const;

    // ---- balances on chain, in units ----
    BigInt coinBalance(int chainId, const QString &owner) const { return chain(chainId).balance(owner); }
    BigInt tokenBalance(const QString &symbol, const QString &owner) const;

    // ---- transfers on chain (mined at once; return the hash) ----
    QString transferCoin(int chainId, const QString &to, const BigInt &amount, int fromIndex = kFundedIndex) const;
    QString transferToken(const QString &symbol, const QString &to, const BigInt &amount,
                          int fromIndex = kFundedIndex) const;

private:
    LocalNetwork(Ports ports, const QString &chainFolder, const QJsonObject &record);
    void startChains(const Ports &ports, const QString &chainFolder);
    void deploy();
    void serve(const Ports &ports);
    QJsonObject takeRecord() const;
    void endReplay(const QJsonObject &record) const;

    std::unique_ptr<Ganache> m_chain;
    std::unique_ptr<Ganache> m_polygon;
    QList<Token> m_tokens;
    QString m_factory;
    QString m_router;
    QString m_pool;
    std::unique_ptr<HttpFake> m_explorer;
    std::unique_ptr<HttpFake> m_polygonExplorer;
    std::unique_ptr<HttpFake> m_makerApi;
    std::unique_ptr<HttpFake> m_tokenServer;
    std::unique_ptr<HttpFake> m_priceApi;
    std::unique_ptr<HttpFake> m_ipInfo;
    std::unique_ptr<HttpFake> m_webHost;
    std::unique_ptr<LocalNode> m_node;
    std::unique_ptr<LocalBridge> m_bridge;
    std::unique_ptr<LocalNftRewards> m_nftRewards;
    std::unique_ptr<LocalStaking> m_staking;
    std::unique_ptr<LocalNft> m_nft;
    bool m_chainsKept = false;
    QString m_newChainsReason;
};

} // namespace testing_support

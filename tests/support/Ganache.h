#pragma once
// A local ganache chain for tests (node_modules/.bin/ganache of the source
// tree), listening on a free loopback port.
//
// - Instant mining: each transaction is mined as it is sent, unless
//   minerStop() holds them pending (found by hash with a null block, no
//   receipt) until minerStart() or mine().
// - Accounts come from kMnemonic at m/44'/60'/0'/0/i, each funded with
//   `balanceEther`; account 0 is 0x9858effd232b4033e47d90003d41ec34ecaeda94.
//   They are unlocked, so sendTransaction() signs nothing in the test.
// - Notes on ganache 7.9: eth_getTransactionCount(addr, "pending") does NOT
//   count transactions held by minerStop(), so a second pending send from one
//   account needs its nonce given explicitly; a replacement at the same nonce
//   is accepted at any gas price, except that a raw transaction at nonce 0
//   never replaces anything (the node reads its empty RLP nonce as "none" and
//   queues it at the next nonce): use each account once before replacing;
//   the default gas price is 2 gwei.
//
// One chain per test program is enough: use shared(chainId), started on first
// use and stopped when the application object goes. A Ganache object may also
// be made directly (stopped by its destructor), or several side by side with
// startAll(). The child is also told to end when the test program dies.
//
// A chain in a database folder keeps its state from run to run. A set-up
// that is run on such a chain again is replayed rather than sent: record()
// keeps the answers of every call from then on, and replay() answers the
// same calls from that record without reaching the chain, which holds their
// effects already.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

#include "core/common/BigInt.h"

class QNetworkAccessManager;
class QProcess;
class QTemporaryDir;

namespace testing_support {

class Ganache
{
public:
    static constexpr const char *kMnemonic =
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

    struct Options
    {
        int chainId = 9898;
        int accounts = 5;
        int balanceEther = 1000;
        QString mnemonic = QString::fromLatin1(kMnemonic);
        quint16 port = 0;       // 0: any free loopback port
        QString databaseFolder; // where the chain is kept; "" keeps it in memory only
    };

    // Another program holds the port the chain was to listen on (it may even
    // answer there, another test's chain of the same id): the chain did not start.
    struct PortTaken : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    // Starts the chain and waits until it answers, from its own process on its
    // port; throws PortTaken when another program has the port, else
    // std::runtime_error (with ganache's output) when it does not come up
    // within the hang guard.
    explicit Ganache(Options options);
    Ganache() : Ganache(Options{}) {}
    // Starts the chains side by side (most of a start is node loading
    // ganache) and waits until all answer; throws as the constructor does.
    static std::vector<std::unique_ptr<Ganache>> startAll(const QList<Options> &options);
    ~Ganache();
    Ganache(const Ganache &) = delete;
    Ganache &operator=(const Ganache &) = delete;

    // The program-wide chain with this chain id (other options default).
    static Ganache &shared(int chainId = 9898);

    int chainId() const { return m_options.chainId; }
    quint16 port() const { return m_port; }
    QString rpcUrl() const; // http://127.0.0.1:<port>
    QString wsUrl() const;  // ws://127.0.0.1:<port>

    int accountCount() const { return int(m_addresses.size()); }
    QString address(int index) const;    // "0x" + 40 lower-case hex
    QString privateKey(int index) const; // "0x" + 64 hex

    // One JSON-RPC call, waited for with a local event loop (test setup only).
    // Throws std::runtime_error carrying the node's error message.
    QJsonValue rpc(const QString &method, const QJsonArray &params = {}) const;

    void mine() const;       // evm_mine: one block with whatever is pending
    void minerStop() const;  // hold new transactions pending
    void minerStart() const; // mine what is pending and go back to instant mining
    // Moves the chain's clock on by `seconds` and mines a block at the new time
    // (evm_increaseTime, evm_mine), so terms and claims are tested in seconds.
    void increaseTime(qint64 seconds) const;

    // eth_sendTransaction from unlocked account `fromIndex`; `to` empty makes
    // a contract creation. `gas` 0 leaves the limit out: ganache then uses its
    // fixed default of 90000 without estimating, too little for most contract
    // calls and every deployment. Returns the hash.
    QString sendTransaction(int fromIndex, const QString &to, const BigInt &value, const QByteArray &data = {},
                            quint64 gas = 0) const;
    // Deploys init code from account `fromIndex` (mining must be on) and
    // returns the new contract's address in lower case.
    QString deploy(const QByteArray &initCode, int fromIndex = 0, quint64 gas = 3000000) const;

    QJsonObject receipt(const QString &hash) const;     // empty object when none
    QJsonObject transaction(const QString &hash) const; // empty object when unknown
    BigInt balance(const QString &address) const;
    BigInt gasPrice() const;

    QString snapshot() const;             // evm_snapshot id
    void revert(const QString &id) const; // evm_revert to a snapshot

    // ---- a set-up kept with the chain ----
    // Keeps every call's method, parameters and answer (or error) from now on.
    void record() const;
    // Stops recording and hands over what was kept.
    QJsonArray takeRecord() const;
    // Answers the calls from now on from `record`, in its order, without
    // reaching the chain. A call other than the next recorded one throws
    // std::runtime_error (the set-up changed): the chain cannot be kept.
    void replay(const QJsonArray &record) const;
    // Ends the replay; throws std::runtime_error when recorded calls were left.
    void endReplay() const;

private:
    struct LaunchOnly
    {};
    Ganache(Options options, LaunchOnly);
    void launch();
    void awaitUp();
    // awaitUp, launched again on another free port when the one chosen was taken.
    void awaitUpOnAFreePort();
    void stop();
    QJsonValue send(const QString &method, const QJsonArray &params) const;
    QJsonValue replayed(const QString &method, const QJsonArray &params) const;

    Options m_options;
    quint16 m_port = 0;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QNetworkAccessManager> m_nam;
    QStringList m_addresses;
    QStringList m_keys;

    enum class Journal { Off, Recording, Replaying };
    mutable Journal m_journal = Journal::Off;
    mutable QJsonArray m_record;
    mutable qsizetype m_replayed = 0;
};

} // namespace testing_support

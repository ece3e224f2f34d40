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
// be made directly (stopped by its destructor). The child is also told to
// end when the test program dies.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <memory>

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
        quint16 port = 0; // 0: any free loopback port
    };

    // Starts the chain and waits until it answers; throws std::runtime_error
    // (with ganache's output) when it does not come up within 60 s.
    explicit Ganache(Options options);
    Ganache() : Ganache(Options{}) {}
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

private:
    void start();
    void stop();

    Options m_options;
    quint16 m_port = 0;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QNetworkAccessManager> m_nam;
    QStringList m_addresses;
    QStringList m_keys;
};

} // namespace testing_support

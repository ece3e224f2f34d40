#pragma once
// The node service's key sales in the local network profile: the referral
// check of a purchase, the purchase and the renewal of a node key (captcha,
// node-wallet password and plan checked; a bought key shows on the node
// wallet list; the node wallet pays the plan's price in BRV at the router's
// quote, and a new key is sold on the node contract, one fewer in its plan's
// stock; the answer carries the last of those transactions' hashes), and,
// on the node contract, the plans' stock and a node wallet's key plan. Joined to LocalNode by one call; signed requests need
// LocalNode's issued token.
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

#include "core/abi/AbiValue.h"
#include "core/eth/Contract.h"
#include "support/HttpFake.h"

namespace testing_support {

class Ganache;
class LocalNode;

class LocalNodeKeys
{
public:
    LocalNodeKeys(LocalNode &node, HttpFake &server, const Ganache &chain, int deployerIndex, QString contract);

    // Back to the profile's first state (purchases and scripted answers).
    void reset();

    struct Purchase
    {
        QString path; // "key/buyNewKey" or "key/reNewKey"
        QString walletId;
        QString keyType; // "lite" or "trial"; "" for a renewal
        QString hash;
    };
    QList<Purchase> purchases() const { return m_purchases; }

    // ---- scripted state ----
    // The referral code "refer/checkRefer" answers ("" for none; by default
    // the code the referral question set).
    void setAppliedCode(const QString &code) { m_appliedCode = code; }
    // Answer status false with this message to the next request of `path` (below /api/v1/).
    void failNext(const QString &path, const QString &message) { m_failNext.insert(path, message); }
    // On the node contract (mined at once; from test setup, not from a handler).
    void setStock(int lite, int trial) const;
    void setKeyType(const QString &walletAddress, int plan) const;

private:
    // A purchase or renewal the service's checks let through, or its refusal.
    struct Order
    {
        std::optional<HttpFake::Reply> refused;
        bool renew = false;
        QString walletId;
        QString walletAddress;
        QString keyType;
    };
    std::optional<HttpFake::Reply> refusal(const QString &path, const HttpFake::Request &request);
    Order check(const QString &path, const HttpFake::Request &request);
    QCoro::Task<HttpFake::Reply> purchase(QString path, HttpFake::Request request);
    HttpFake::Reply complete(const QString &path, const Order &order, const QString &hash);
    static QByteArray sellKeyCall(const QString &walletAddress, const QString &keyType);
    // Built outside the coroutine: GCC 12 cannot take a braced list of temporaries in one.
    static ethabi::Value::List sellKeyArgs(const QString &walletAddress, const QString &keyType);
    static ethabi::Value::List addressArgs(const QString &address);
    eth::Contract nodeKeys() const;
    void serve();

    LocalNode &m_node;
    HttpFake &m_server;
    const Ganache &m_chain;
    int m_deployerIndex;
    QString m_contract;
    QList<Purchase> m_purchases;
    std::optional<QString> m_appliedCode;
    QHash<QString, QString> m_failNext;
};

} // namespace testing_support

#pragma once
// The node screen's peers for a benchmark: the node service (its node
// wallets, refer report and own refer code), the IP service and a chain that
// holds nothing, answering from a loopback server on a thread of its own;
// and a store signed in to that service.
#include <QByteArray>
#include <QMutex>

#include <memory>

#include "support/ServerThread.h"
#include "support/StoreFixture.h"

namespace bench {

// The refer report the node service answers; the benchmark may change it
// while the server runs.
class ReferAnswer
{
public:
    // `n` nodes bought through the code, in no order of their buy times;
    // those bought more than 10 days ago may be claimed.
    static QByteArray nodes(int n, int claimed = 0);

    void set(QByteArray body);
    QByteArray get() const;

private:
    mutable QMutex m_lock;
    QByteArray m_body;
};

class NodePeers : public ServerThread
{
public:
    // `wallets` bought node wallets, every other one running, on one IP.
    explicit NodePeers(int wallets, std::shared_ptr<ReferAnswer> refer = std::make_shared<ReferAnswer>());
};

// A fresh data folder, store and key-value store, signed in to the node
// service at `origin` by an earlier run (the tokens stored sealed).
struct NodeStore : StoreFixture
{
    explicit NodeStore(const QString &origin);
};

} // namespace bench

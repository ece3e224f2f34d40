#pragma once
// The bridge history of the maker's API stand-in, read from the profile's
// chains: every deposit an address made on the local bridges (their Deposit
// logs), newest first, as the API lists them. No relayer runs on the profile,
// so a deposit stays "Active" (status 1) with no destination hash.
#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QString>

namespace testing_support {

class LocalBridgeHistory
{
public:
    struct Bridge
    {
        QString rpcUrl; // the chain's node
        QString bridge; // the TestBridge on it
        int domain = 0; // its domain id, the entries' source network
    };

    explicit LocalBridgeHistory(QList<Bridge> bridges) : m_bridges(std::move(bridges)) {}

    // The history entries of `address`'s deposits on every bridge, newest first.
    // Throws when a node cannot be read.
    QCoro::Task<QJsonArray> depositsOf(QString address) const;

private:
    QList<Bridge> m_bridges;
};

} // namespace testing_support

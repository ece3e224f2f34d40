#pragma once
// The top-ups sent to node wallets whose receipt is not known yet, kept for
// the wallet's run: the key dialog, and the node screen, may close and open
// again meanwhile. A step that finds one for its node wallet waits for that
// transfer instead of reading a balance without it and paying again.
#include <QHash>
#include <QString>

#include <optional>

namespace node_keys {

struct PendingTopUp
{
    QString hash;
    QString rpcUrl; // the node it was sent to, which is asked for its receipt
};

class PendingTopUps
{
public:
    // The one list of the run.
    static PendingTopUps &ofRun();

    [[nodiscard]] std::optional<PendingTopUp> of(const QString &nodeAddress) const;
    void add(const QString &nodeAddress, const PendingTopUp &topUp);
    // Its receipt is known (success or failure): the node wallet waits for it no more.
    void settle(const QString &nodeAddress, const QString &hash);

private:
    QHash<QString, PendingTopUp> m_byAddress; // by lower-case address
};

} // namespace node_keys

#include "app/modules/node/keys/PendingTopUps.h"

namespace node_keys {

PendingTopUps &PendingTopUps::ofRun()
{
    static PendingTopUps topUps;
    return topUps;
}

std::optional<PendingTopUp> PendingTopUps::of(const QString &nodeAddress) const
{
    const auto at = m_byAddress.constFind(nodeAddress.toLower());
    if (at == m_byAddress.cend())
        return std::nullopt;
    return *at;
}

void PendingTopUps::add(const QString &nodeAddress, const PendingTopUp &topUp)
{
    m_byAddress.insert(nodeAddress.toLower(), topUp);
}

void PendingTopUps::settle(const QString &nodeAddress, const QString &hash)
{
    const auto at = m_byAddress.find(nodeAddress.toLower());
    if (at != m_byAddress.end() && at->hash.compare(hash, Qt::CaseInsensitive) == 0)
        m_byAddress.erase(at);
}

} // namespace node_keys

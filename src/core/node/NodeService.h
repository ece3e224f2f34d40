#pragma once
// The node contract's reads for the node screen: key stocks per plan, whether
// a referral code is still unclaimed, and the plan of a node wallet's key.
// Holds the client and the binding over the installation's
// "nodeContractAddress"; caches nothing, so reads may overlap.
#include <QCoroTask>
#include <QString>

#include <optional>

#include "core/contracts/NodeDao.h"
#include "core/eth/JsonRpcClient.h"

class NodeService
{
public:
    // Makes no request.
    explicit NodeService(eth::JsonRpcClient client);

    // Keys left in the Lite and the Trial plan. Failures (no valid contract
    // address, the node, an answer that does not decode or fit) are thrown.
    [[nodiscard]] QCoro::Task<qint64> getStock() const;
    [[nodiscard]] QCoro::Task<qint64> getTrialStock() const;
    // True when nobody owns the code yet (the contract answers the zero
    // address). Failures are thrown.
    [[nodiscard]] QCoro::Task<bool> showReferShare(QString code) const;
    // The plan of the wallet's key (1 Lite, 2 Trial, other numbers as
    // answered); nothing on any failure, logged as "Node Key Type Error = ".
    [[nodiscard]] QCoro::Task<std::optional<qint64>> getNodeKeyType(QString address) const;

    const eth::JsonRpcClient &client() const { return m_client; }

private:
    eth::JsonRpcClient m_client;
    std::optional<NodeDao> m_dao;
};

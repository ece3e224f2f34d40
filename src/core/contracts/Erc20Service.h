#pragma once
// One token contract with its client and chain id, for the total supply the
// staking tab shows. Failures are thrown to the caller.
#include <QCoroTask>
#include <QString>

#include "core/common/BigInt.h"
#include "core/contracts/Erc20.h"
#include "core/decimal/Big.h"

class Erc20Service
{
public:
    // Throws eth::FormatError for an invalid contract address.
    Erc20Service(eth::JsonRpcClient client, const QString &contractAddress, BigInt chainId);

    // Whole tokens (18 decimals), exact.
    [[nodiscard]] QCoro::Task<Big> getTotalSupply() const;

    const eth::JsonRpcClient &client() const { return m_client; }
    const BigInt &chainId() const { return m_chainId; }
    const eth::Address &contractAddress() const { return m_contractAddress; }
    const Erc20 &erc20() const { return m_erc20; }

private:
    eth::JsonRpcClient m_client;
    BigInt m_chainId;
    eth::Address m_contractAddress;
    Erc20 m_erc20;
};

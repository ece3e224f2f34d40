#pragma once
// The exchange router of the own network (at the installation's
// routerContract), for quotes. Creating it makes no request; the quotes never
// throw.
#include <QCoroTask>
#include <QString>

#include <optional>

#include "core/common/BigInt.h"
#include "core/contracts/Swap.h"
#include "core/eth/JsonRpcClient.h"

class SwapService
{
public:
    // Writes sign for `chainId`, the chain of the caller's chain row (TxSender
    // checks the node against it).
    SwapService(eth::JsonRpcClient client, BigInt chainId);

    // Whole `toContract` tokens that `amountIn` whole `fromContract` tokens
    // buy (getAmountsOut, element 1). Amounts count 18 decimals. 0.0 and the
    // log line "Error Get Rate == " on any failure.
    [[nodiscard]] QCoro::Task<double> getAmountOutRate(QString amountIn, QString fromContract, QString toContract) const;
    // Whole `fromContract` tokens needed to get `amountOut` whole `toContract`
    // tokens (getAmountsIn, element 0). Failures as above.
    [[nodiscard]] QCoro::Task<double> getAmountInRate(QString amountOut, QString fromContract, QString toContract) const;

    // None when the installation's router address is not a valid address.
    const std::optional<eth::Address> &routerAddress() const { return m_routerAddress; }
    const eth::JsonRpcClient &client() const { return m_client; }
    const std::optional<Swap> &router() const { return m_router; }

private:
    eth::JsonRpcClient m_client;
    std::optional<eth::Address> m_routerAddress;
    std::optional<Swap> m_router;
};

#pragma once
// The exchange router of the own network (at the installation's
// routerContract) and the wrapped-coin contract: quotes, the six swaps,
// approval and allowance, wrap and unwrap. Creating it makes no request;
// nothing throws (see SwapOperations).
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

#include "core/common/BigInt.h"
#include "core/contracts/Swap.h"
#include "core/eth/JsonRpcClient.h"
#include "core/swap/SwapOperations.h"

class SwapService : public SwapOperations
{
public:
    // Seconds since the Unix epoch; the swaps' deadlines count from it.
    using Clock = std::function<qint64()>;
    static constexpr qint64 kDeadlineSeconds = 300;

    // Writes sign for `chainId`, the chain of the caller's chain row (TxSender
    // checks the node against it).
    SwapService(eth::JsonRpcClient client, BigInt chainId, Clock clock = {});

    // Whole `toContract` tokens that `amountIn` whole `fromContract` tokens
    // buy (getAmountsOut, element 1). Amounts count 18 decimals. 0.0 and the
    // log line "Error Get Rate == " on any failure.
    [[nodiscard]] QCoro::Task<double> getAmountOutRate(QString amountIn, QString fromContract, QString toContract) const;
    // Whole `fromContract` tokens needed to get `amountOut` whole `toContract`
    // tokens (getAmountsIn, element 0). Failures as above.
    [[nodiscard]] QCoro::Task<double> getAmountInRate(QString amountOut, QString fromContract, QString toContract) const;

    // Units of `toContract` that `amountIn` of `fromContract` buys; none on
    // any failure (logged "Error Get Rate == ").
    [[nodiscard]] QCoro::Task<std::optional<BigInt>> quoteOutUnits(QString amountIn, QString fromContract,
                                                                   QString toContract) const;
    // Units of `fromContract` needed to get `amountOut` of `toContract`.
    [[nodiscard]] QCoro::Task<std::optional<BigInt>> quoteInUnits(QString amountOut, QString fromContract,
                                                                  QString toContract) const;
    QCoro::Task<std::optional<BigInt>> quoteOut(QString amountIn, QString fromContract, QString toContract,
                                                eth::Deadline deadline) const override;
    QCoro::Task<std::optional<BigInt>> quoteIn(QString amountOut, QString fromContract, QString toContract,
                                               eth::Deadline deadline) const override;

    QCoro::Task<QString> swapECoinToToken(QString key, QString fromContract, QString amountPaid, QString minimumReceived,
                                          QString toContract, std::optional<CoinSwapGas> gas) const override;
    QCoro::Task<QString> swapCoinToEToken(QString key, QString fromContract, QString maximumPaid, QString received,
                                          QString toContract) const override;
    QCoro::Task<QString> swapETokenToCoin(QString key, QString fromContract, QString amountPaid, QString minimumReceived,
                                          QString toContract) const override;
    QCoro::Task<QString> swapTokenToECoin(QString key, QString fromContract, QString maximumPaid, QString received,
                                          QString toContract) const override;
    QCoro::Task<QString> swapETokenToToken(QString key, QString fromContract, QString amountPaid, QString minimumReceived,
                                           QString toContract) const override;
    QCoro::Task<QString> swapTokenToEToken(QString key, QString fromContract, QString maximumPaid, QString received,
                                           QString toContract) const override;

    QCoro::Task<QString> approveTokenAmount(QString key, QString tokenContract) const override;
    QCoro::Task<std::variant<BigInt, QString>> checkTokenApproveAmount(QString owner, QString tokenContract,
                                                                       std::optional<eth::Deadline> deadline) const override;
    // SwapServiceFee.cpp
    QCoro::Task<std::optional<CoinSwapGas>> coinSwapFee(QString owner, QString fromContract, QString toContract,
                                                        BigInt value) const override;
    QCoro::Task<QString> wrap(QString amount, QString key, QString wrappedContract,
                              std::optional<CoinSwapGas> gas) const override;
    QCoro::Task<QString> unwrap(QString amount, QString key, QString wrappedContract) const override;

    // None when the installation's router address is not a valid address.
    const std::optional<eth::Address> &routerAddress() const { return m_routerAddress; }
    const eth::JsonRpcClient &client() const { return m_client; }
    const BigInt &chainId() const { return m_chainId; }
    const std::optional<Swap> &router() const { return m_router; }

private:
    eth::JsonRpcClient m_client;
    BigInt m_chainId;
    Clock m_clock;
    std::optional<eth::Address> m_routerAddress;
    std::optional<Swap> m_router;
};

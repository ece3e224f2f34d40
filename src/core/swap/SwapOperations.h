#pragma once
// What the swap tab asks of the exchange: quotes in exact chain units, the
// six router swaps, the router's allowance and approval, and the wrapped
// coin's wrap and unwrap. SwapService is the one on the chain; tests script
// their own.
//
// Amounts cross as decimal texts of whole coins or tokens (18 decimals),
// turned into units exactly (truncated past 18 decimals). Contract addresses
// are hex texts. Writes answer the transaction hash or the failure's text;
// nothing throws.
#include <QCoroTask>
#include <QString>

#include <optional>
#include <variant>

#include "core/common/BigInt.h"

class SwapOperations
{
public:
    virtual ~SwapOperations() = default;

    // Units of `toContract` that `amountIn` of `fromContract` buys; none on
    // any failure (logged "Error Get Rate == ").
    [[nodiscard]] virtual QCoro::Task<std::optional<BigInt>> quoteOutUnits(QString amountIn, QString fromContract,
                                                                           QString toContract) const = 0;
    // Units of `fromContract` needed to get `amountOut` of `toContract`.
    [[nodiscard]] virtual QCoro::Task<std::optional<BigInt>> quoteInUnits(QString amountOut, QString fromContract,
                                                                          QString toContract) const = 0;

    // The six swaps, path [fromContract, toContract], to the key's own
    // address, deadline the service clock's now + 300 s.
    // Exact coin in, at least `minimumReceived` tokens out (the coin paid is sent).
    [[nodiscard]] virtual QCoro::Task<QString> swapECoinToToken(QString key, QString fromContract, QString amountPaid,
                                                                QString minimumReceived, QString toContract) const = 0;
    // At most `maximumPaid` coin (all of it sent, the rest refunded) for exact tokens.
    [[nodiscard]] virtual QCoro::Task<QString> swapCoinToEToken(QString key, QString fromContract, QString maximumPaid,
                                                                QString received, QString toContract) const = 0;
    [[nodiscard]] virtual QCoro::Task<QString> swapETokenToCoin(QString key, QString fromContract, QString amountPaid,
                                                                QString minimumReceived, QString toContract) const = 0;
    [[nodiscard]] virtual QCoro::Task<QString> swapTokenToECoin(QString key, QString fromContract, QString maximumPaid,
                                                                QString received, QString toContract) const = 0;
    [[nodiscard]] virtual QCoro::Task<QString> swapETokenToToken(QString key, QString fromContract, QString amountPaid,
                                                                 QString minimumReceived, QString toContract) const = 0;
    [[nodiscard]] virtual QCoro::Task<QString> swapTokenToEToken(QString key, QString fromContract, QString maximumPaid,
                                                                 QString received, QString toContract) const = 0;

    // Approves the router for 2^256-1 of the token.
    [[nodiscard]] virtual QCoro::Task<QString> approveTokenAmount(QString key, QString tokenContract) const = 0;
    // The units the router may still spend for `owner`, or the failure's text.
    [[nodiscard]] virtual QCoro::Task<std::variant<BigInt, QString>>
    checkTokenApproveAmount(QString owner, QString tokenContract) const = 0;

    // The most network fee, in coin units, that paying `value` of the coin
    // from `owner` may take: the swap of the coin (its router contract
    // `fromContract`) for `toContract`, or its wrap when the two are the
    // same contract. The gas estimate with the margin the write adds, times
    // the gas price; none when the node could not tell (logged).
    [[nodiscard]] virtual QCoro::Task<std::optional<BigInt>> coinSwapFee(QString owner, QString fromContract,
                                                                         QString toContract, BigInt value) const = 0;

    [[nodiscard]] virtual QCoro::Task<QString> wrap(QString amount, QString key, QString wrappedContract) const = 0;
    [[nodiscard]] virtual QCoro::Task<QString> unwrap(QString amount, QString key, QString wrappedContract) const = 0;
};

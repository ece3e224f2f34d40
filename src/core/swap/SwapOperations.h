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
#include "core/eth/BoundedRead.h"

// The most gas a write that pays the coin may take, and the gas price it is
// sent at: the coin kept for its fee stays enough when the price rises.
struct CoinSwapGas
{
    BigInt gasLimit = 0;
    BigInt gasPrice = 0;
    BigInt fee() const { return gasLimit * gasPrice; }
};

class SwapOperations
{
public:
    virtual ~SwapOperations() = default;

    // What a swap answers when the node refused it because the pool no
    // longer meets its bound (the router's INSUFFICIENT_OUTPUT_AMOUNT or
    // EXCESSIVE_INPUT_AMOUNT): nothing was sent.
    static inline const QString kPriceMoved = QStringLiteral(
        "The price moved beyond the allowed slippage; nothing was sent.");

    // Units of `toContract` that `amountIn` of `fromContract` buys, its calls
    // ended by `deadline`; none when the router refuses the trade (its own
    // answer: no pool, too little in it). Throws what kept the quote from
    // being read (a rate limit, no answer, an HTTP error), so that it is
    // told as such and never taken for a pool without liquidity. Logged
    // "Error Get Rate == ".
    [[nodiscard]] virtual QCoro::Task<std::optional<BigInt>> quoteOut(QString amountIn, QString fromContract,
                                                                      QString toContract, eth::Deadline deadline) const = 0;
    // Units of `fromContract` needed to get `amountOut` of `toContract`; as quoteOut.
    [[nodiscard]] virtual QCoro::Task<std::optional<BigInt>> quoteIn(QString amountOut, QString fromContract,
                                                                     QString toContract, eth::Deadline deadline) const = 0;

    // The six swaps, path [fromContract, toContract], to the key's own
    // address, deadline the service clock's now + 300 s.
    // Exact coin in, at least `minimumReceived` tokens out (the coin paid is
    // sent); with `gas`, at its gas price.
    [[nodiscard]] virtual QCoro::Task<QString> swapECoinToToken(QString key, QString fromContract, QString amountPaid,
                                                                QString minimumReceived, QString toContract,
                                                                std::optional<CoinSwapGas> gas) const = 0;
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
    // The units the router may still spend for `owner`, or the failure's
    // text (eth::readFailureText); its calls end by `deadline` when given.
    [[nodiscard]] virtual QCoro::Task<std::variant<BigInt, QString>>
    checkTokenApproveAmount(QString owner, QString tokenContract, std::optional<eth::Deadline> deadline) const = 0;

    // The gas that paying `value` of the coin from `owner` may take: the
    // swap of the coin (its router contract `fromContract`) for
    // `toContract`, or its wrap when the two are the same contract. The gas
    // estimate with the margin the write adds, at the node's gas price;
    // its fee() is the most the write costs when sent with it. None when
    // the node could not tell (logged).
    [[nodiscard]] virtual QCoro::Task<std::optional<CoinSwapGas>> coinSwapFee(QString owner, QString fromContract,
                                                                              QString toContract, BigInt value) const = 0;

    // With `gas`, the wrap is sent at its gas price.
    [[nodiscard]] virtual QCoro::Task<QString> wrap(QString amount, QString key, QString wrappedContract,
                                                    std::optional<CoinSwapGas> gas) const = 0;
    [[nodiscard]] virtual QCoro::Task<QString> unwrap(QString amount, QString key, QString wrappedContract) const = 0;
};

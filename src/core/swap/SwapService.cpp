/*
 * Quotes, swaps, approves and wraps by handing the service's router, client and chain id to free
 * coroutines that take them by value. Amount and address texts are parsed inside the coroutines,
 * so bad input surfaces as a failure of that one call. Quotes come in two forms: quote() answers
 * nothing on any failure it catches, while boundedQuote() answers nothing only for a refused trade
 * and rethrows the rest. The six swaps meet in sendSwap, where SwapKind picks the router call.
 * Writes turn failures into text but let UnconfirmedBroadcastError through. Swaps that pay with a
 * token need the router's allowance first.
 */
#include "core/swap/SwapService.h"

#include <QDateTime>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/contracts/Erc20.h"
#include "core/eth/EthErrors.h"
#include "core/eth/RpcError.h"
#include "core/eth/Units.h"
#include "core/settings/InstallSettings.h"

namespace {
// Out asks what a given input buys; In asks what input a wanted output needs.
enum class Direction { Out, In };

// The router (its binding or its address), or the error that the installation has none.
template <typename Router>
const Router &routerOrThrow(const std::optional<Router> &router)
{
    // Callers reach this inside a try block, so an installation without a valid router address can
    // still build the service and fails at the single call instead.
    if (!router)
        throw eth::FormatError("the router address of this installation is not a valid address");
    return *router;
}

// The coroutines below get copies of what they use: a task may outlive the
// service it was started from.
// The router's quote; throws any failure.
QCoro::Task<BigInt> quoteOrThrow(std::optional<Swap> router, QString amount, QString fromContract, QString toContract,
                                 Direction direction)
{
    // Parsing comes before the router is asked, so a malformed amount or address costs no request.
    const BigInt units = eth::parseEther(amount);
    const std::vector<eth::Address> path{eth::Address::parse(fromContract), eth::Address::parse(toContract)};
    // This reference points into the coroutine's own `router` parameter, which lives in the
    // coroutine frame and therefore stays valid across the co_await below.
    const Swap &r = routerOrThrow(router);
    std::vector<BigInt> amounts;
    std::size_t wanted = 0;
    if (direction == Direction::Out) {
        amounts = co_await r.getAmountsOut(units, path);
        // The router answers one amount per path entry, input first. For a path of two, an answer
        // of {1000, 1990} means 1000 units buy 1990, so the result is at index 1.
        wanted = 1;
    } else {
        amounts = co_await r.getAmountsIn(units, path);
        // The same layout read from the other end: for a wanted output of 1990, the needed input
        // is at index 0.
        wanted = 0;
    }
    // Guards the index below: Out needs at least two amounts, In at least one.
    if (amounts.size() <= wanted)
        throw eth::FormatError("the router answered too few amounts");
    co_return amounts[wanted];
}

QCoro::Task<std::optional<BigInt>> quote(std::optional<Swap> router, QString amount, QString fromContract,
                                         QString toContract, Direction direction)
{
    // A refused trade and a lost connection both end as nullopt here, so a caller cannot tell them
    // apart; boundedQuote keeps the two separate.
    try {
        co_return co_await quoteOrThrow(std::move(router), std::move(amount), std::move(fromContract), std::move(toContract),
                                        direction);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Error Get Rate == ") + errorText(e));
        co_return std::nullopt;
    }
}

// The node's answer about the call itself (the router's revert: no pool, or
// too little in it), not a failure to ask it.
bool refusedByTheRouter(const eth::RpcError &e)
{
    // All three conditions must hold. A node error with HTTP status 200 that is not a rate limit
    // counts as a refusal, while the same error with status 503 counts as a failure to ask and is
    // rethrown by boundedQuote.
    return e.kind() == eth::RpcError::Kind::Node && !eth::isRateLimitError(e) && e.httpStatus() < 500;
}

QCoro::Task<std::optional<BigInt>> boundedQuote(std::optional<Swap> router, QString amount, QString fromContract,
                                                QString toContract, Direction direction)
{
    try {
        co_return co_await quoteOrThrow(std::move(router), std::move(amount), std::move(fromContract), std::move(toContract),
                                        direction);
    } catch (const eth::RpcError &e) {
        Log::write(QStringLiteral("Error Get Rate == ") + errorText(e));
        // A refusal leaves the handler normally and reaches the nullopt at the end. Anything else
        // keeps its original type for the caller.
        if (!refusedByTheRouter(e))
            throw;
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Error Get Rate == ") + errorText(e));
        throw;
    }
    co_return std::nullopt;
}

QCoro::Task<double> rate(std::optional<Swap> router, QString amount, QString fromContract, QString toContract,
                         Direction direction)
{
    // Failure becomes 0.0, which a caller cannot tell from a quote of zero. A quote of
    // 1500000000000000000 units gives 1.5; the double may round, so exact amounts have to come
    // from the unit quotes.
    const std::optional<BigInt> units = co_await quote(std::move(router), std::move(amount), std::move(fromContract),
                                                       std::move(toContract), direction);
    co_return units ? eth::unitsToWholeCoinsDouble(*units, 18) : 0.0;
}

QCoro::Task<QString> approve(eth::JsonRpcClient client, BigInt chainId, std::optional<eth::Address> router, QString key,
                             QString token)
{
    try {
        const eth::Address &spender = routerOrThrow(router);
        const Erc20 erc20(eth::Address::parse(token), client, chainId);
        // The shift is done on a BigInt because no built-in integer holds 2^256. Subtracting 1
        // gives the largest value a uint256 can carry.
        co_return co_await erc20.approve(spender, (BigInt(1) << 256) - 1, eth::PrivateKey::fromHex(key));
    } catch (const eth::UnconfirmedBroadcastError &) {
        throw; // it may have been sent: the caller follows its own hash
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Error in getting approval for Token Amount == ") + errorText(e));
        co_return errorText(e);
    }
}

QCoro::Task<std::variant<BigInt, QString>> allowance(eth::JsonRpcClient client, BigInt chainId,
                                                     std::optional<eth::Address> router, QString owner, QString token)
{
    // This only reads, so there is no broadcast to follow up and every standard exception can
    // become the variant's text. A BigInt of zero is a valid answer meaning no allowance, not a
    // failure.
    try {
        const eth::Address &spender = routerOrThrow(router);
        const Erc20 erc20(eth::Address::parse(token), client, chainId);
        co_return co_await erc20.allowance(eth::Address::parse(owner), spender);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Error in check approval EQL Amount == ") + errorText(e));
        co_return eth::readFailureText(e);
    }
}

// A write that pays the coin goes out at the gas price its fee was computed
// with. Its gas limit is still the node's estimate, which refuses a swap
// the pool no longer serves before anything is signed.
void payWith(eth::TxRequest &tx, const std::optional<CoinSwapGas> &gas)
{
    // Only the price is taken over; gas->gasLimit is not used here. Without `gas` the request's
    // price is left as it was.
    if (gas)
        tx.gasPrice = gas->gasPrice;
}

QCoro::Task<QString> wrapOrUnwrap(eth::JsonRpcClient client, BigInt chainId, bool wrapping, QString amount, QString key,
                                  QString wrapped, std::optional<CoinSwapGas> gas)
{
    // The handler for UnconfirmedBroadcastError must stay ahead of the general one. Otherwise a
    // transaction that may be on its way would be reported as a plain failure, and the user might
    // send it again.
    try {
        const BigInt units = eth::parseEther(amount);
        const Erc20 erc20(eth::Address::parse(wrapped), client, chainId);
        const eth::PrivateKey signer = eth::PrivateKey::fromHex(key);
        if (wrapping) {
            eth::TxRequest tx;
            // Wrapping pays the coin itself, so the amount travels as the transaction's value;
            // deposit gets no separate amount.
            tx.value = units;
            payWith(tx, gas);
            co_return co_await erc20.deposit(signer, tx);
        }
        // Unwrapping names the amount as an argument and sends no coin, so `gas` has no effect on
        // this branch.
        co_return co_await erc20.withdraw(units, signer);
    } catch (const eth::UnconfirmedBroadcastError &) {
        throw; // it may have been sent: the caller follows its own hash
    } catch (const std::exception &e) {
        co_return errorText(e);
    }
}
} // namespace

// An empty clock is replaced by the system time in whole seconds, the unit sendSwap adds its
// deadline to. The router address is read from the settings once, here, so a later change of the
// setting does not reach an existing service.
SwapService::SwapService(eth::JsonRpcClient client, BigInt chainId, Clock clock)
    : m_client(std::move(client)), m_chainId(std::move(chainId)),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentSecsSinceEpoch(); })),
      m_routerAddress(eth::Address::tryParse(InstallSettings::instance().routerContract()))
{
    // The parameters were moved from above, so the router must be built from the members. With no
    // valid address m_router stays empty, and routerOrThrow reports that when a call needs it.
    if (m_routerAddress)
        m_router.emplace(*m_routerAddress, m_client, m_chainId);
}

QCoro::Task<double> SwapService::getAmountOutRate(QString amountIn, QString fromContract, QString toContract) const
{
    // This is a plain function, not a coroutine: m_router is copied into the task's frame during
    // the call, so nothing refers to `this` once the task is returned.
    return rate(m_router, std::move(amountIn), std::move(fromContract), std::move(toContract), Direction::Out);
}

QCoro::Task<double> SwapService::getAmountInRate(QString amountOut, QString fromContract, QString toContract) const
{
    return rate(m_router, std::move(amountOut), std::move(fromContract), std::move(toContract), Direction::In);
}

QCoro::Task<std::optional<BigInt>> SwapService::quoteOutUnits(QString amountIn, QString fromContract,
                                                              QString toContract) const
{
    // Has no deadline of its own and hides the reason for a failure; quoteOut offers both.
    return quote(m_router, std::move(amountIn), std::move(fromContract), std::move(toContract), Direction::Out);
}

QCoro::Task<std::optional<BigInt>> SwapService::quoteInUnits(QString amountOut, QString fromContract,
                                                             QString toContract) const
{
    return quote(m_router, std::move(amountOut), std::move(fromContract), std::move(toContract), Direction::In);
}

QCoro::Task<std::optional<BigInt>> SwapService::quoteOut(QString amountIn, QString fromContract, QString toContract,
                                                         eth::Deadline deadline) const
{
    // m_router is bound to the client without a deadline, so a router for this one quote is built
    // on a client that ends at `deadline`. If there is no address it stays empty, and boundedQuote
    // logs and rethrows the resulting error.
    std::optional<Swap> router;
    if (m_routerAddress)
        router.emplace(*m_routerAddress, m_client.until(deadline), m_chainId);
    return boundedQuote(std::move(router), std::move(amountIn), std::move(fromContract), std::move(toContract),
                        Direction::Out);
}

QCoro::Task<std::optional<BigInt>> SwapService::quoteIn(QString amountOut, QString fromContract, QString toContract,
                                                        eth::Deadline deadline) const
{
    std::optional<Swap> router;
    if (m_routerAddress)
        router.emplace(*m_routerAddress, m_client.until(deadline), m_chainId);
    return boundedQuote(std::move(router), std::move(amountOut), std::move(fromContract), std::move(toContract),
                        Direction::In);
}

namespace {
// In each kind one side is exact and the other is a bound. `first` is what is paid (exact or at
// most) and `second` what is received (exact or at least), whichever order the router call wants.
enum class SwapKind { ExactCoinIn, CoinForExactOut, ExactTokenInForCoin, TokenForExactCoin, ExactTokenIn, TokenForExactOut };

// The node refused the swap (its estimate or its broadcast) because the
// pool no longer meets the bound: nothing left the wallet.
bool refusedForItsBound(const eth::RpcError &e)
{
    // Only the node's own answer can carry the router's revert reason, so other kinds of error are
    // not searched for it.
    if (e.kind() != eth::RpcError::Kind::Node)
        return false;
    const QString &message = e.nodeMessage();
    // A substring is looked for because the reason usually arrives with other text around it, such
    // as a prefix from the contract or the node.
    return message.contains(QLatin1String("INSUFFICIENT_OUTPUT_AMOUNT"))
           || message.contains(QLatin1String("EXCESSIVE_INPUT_AMOUNT"));
}

// `first` and `second` as the service's callers give them (see SwapOperations).
QCoro::Task<QString> sendSwap(std::optional<Swap> router, qint64 now, SwapKind kind, QString key, QString fromContract,
                              QString first, QString second, QString toContract, std::optional<CoinSwapGas> gas = {})
{
    try {
        // Both amounts are scaled by 18 decimals: "1.5" becomes 1500000000000000000 units. All
        // parsing is done before the router is called, so bad input sends nothing.
        const BigInt firstUnits = eth::parseEther(first);
        const BigInt secondUnits = eth::parseEther(second);
        const std::vector<eth::Address> path{eth::Address::parse(fromContract), eth::Address::parse(toContract)};
        const eth::PrivateKey signer = eth::PrivateKey::fromHex(key);
        // The receiver is derived from the signing key, so the proceeds go back to the wallet that
        // pays.
        const eth::Address to = signer.address();
        // `now` was read when the swap was requested, so time spent waiting for the node counts
        // against the limit. With 300 s, a start at 1700000000 gives 1700000300; a transaction
        // mined later is reverted by the router.
        const BigInt deadline = BigInt(now + SwapService::kDeadlineSeconds);
        const Swap &r = routerOrThrow(router);
        eth::TxRequest paying;
        // This request is passed on only by the two kinds that pay the coin. The token kinds must
        // not use it, or they would send coin along with the token.
        paying.value = firstUnits;
        payWith(paying, gas);
        switch (kind) {
        case SwapKind::ExactCoinIn:
            // The exact input is the transaction's value, so only the minimum is an argument. With
            // first "1" and second "250", one coin is sent and at least 250 tokens must come back.
            co_return co_await r.swapExactETHForTokens(secondUnits, path, to, deadline, signer, paying);
        case SwapKind::CoinForExactOut:
            // Here the argument is the exact output and the value is the ceiling: the router takes
            // what it needs from it and refunds the rest.
            co_return co_await r.swapETHForExactTokens(secondUnits, path, to, deadline, signer, paying);
        case SwapKind::ExactTokenInForCoin:
            // The exact-input calls take the input first and the minimum output second.
            co_return co_await r.swapExactTokensForETH(firstUnits, secondUnits, path, to, deadline, signer);
        case SwapKind::TokenForExactCoin:
            // The exact-output calls take the output first and the maximum input second, so the
            // two are turned round. Both are BigInt, so the compiler would not notice a mix-up
            // that trades the wrong amounts.
            co_return co_await r.swapTokensForExactETH(secondUnits, firstUnits, path, to, deadline, signer);
        case SwapKind::ExactTokenIn:
            co_return co_await r.swapExactTokensForTokens(firstUnits, secondUnits, path, to, deadline, signer);
        case SwapKind::TokenForExactOut:
            co_return co_await r.swapTokensForExactTokens(secondUnits, firstUnits, path, to, deadline, signer);
        }
        // Each listed kind has already returned; this line only gives a result for a value outside
        // the enum.
        co_return QString();
    } catch (const eth::UnconfirmedBroadcastError &) {
        throw; // it may have been sent: the caller follows its own hash
    } catch (const eth::RpcError &e) {
        Log::write(QStringLiteral("Error Swap == ") + errorText(e));
        // The fixed text lets a caller recognise a moved price by comparing with kPriceMoved,
        // while the log line above keeps the node's own words.
        if (refusedForItsBound(e))
            co_return SwapOperations::kPriceMoved;
        co_return errorText(e);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Error Swap == ") + errorText(e));
        co_return errorText(e);
    }
}
} // namespace

QCoro::Task<QString> SwapService::swapECoinToToken(QString key, QString fromContract, QString amountPaid,
                                                   QString minimumReceived, QString toContract,
                                                   std::optional<CoinSwapGas> gas) const
{
    // The clock is read here, before the task exists, so the coroutine needs no access to the
    // service.
    return sendSwap(m_router, m_clock(), SwapKind::ExactCoinIn, std::move(key), std::move(fromContract),
                    std::move(amountPaid), std::move(minimumReceived), std::move(toContract), std::move(gas));
}

QCoro::Task<QString> SwapService::swapCoinToEToken(QString key, QString fromContract, QString maximumPaid, QString received,
                                                   QString toContract) const
{
    // No gas is passed, so payWith leaves the price of this coin payment alone, unlike in
    // swapECoinToToken.
    return sendSwap(m_router, m_clock(), SwapKind::CoinForExactOut, std::move(key), std::move(fromContract),
                    std::move(maximumPaid), std::move(received), std::move(toContract));
}

QCoro::Task<QString> SwapService::swapETokenToCoin(QString key, QString fromContract, QString amountPaid,
                                                   QString minimumReceived, QString toContract) const
{
    // The router draws the token from the wallet, so an allowance of at least `amountPaid` has to
    // be in place.
    return sendSwap(m_router, m_clock(), SwapKind::ExactTokenInForCoin, std::move(key), std::move(fromContract),
                    std::move(amountPaid), std::move(minimumReceived), std::move(toContract));
}

QCoro::Task<QString> SwapService::swapTokenToECoin(QString key, QString fromContract, QString maximumPaid, QString received,
                                                   QString toContract) const
{
    // The allowance has to cover what the router actually draws, which can be as much as
    // `maximumPaid`.
    return sendSwap(m_router, m_clock(), SwapKind::TokenForExactCoin, std::move(key), std::move(fromContract),
                    std::move(maximumPaid), std::move(received), std::move(toContract));
}

QCoro::Task<QString> SwapService::swapETokenToToken(QString key, QString fromContract, QString amountPaid,
                                                    QString minimumReceived, QString toContract) const
{
    return sendSwap(m_router, m_clock(), SwapKind::ExactTokenIn, std::move(key), std::move(fromContract),
                    std::move(amountPaid), std::move(minimumReceived), std::move(toContract));
}

QCoro::Task<QString> SwapService::swapTokenToEToken(QString key, QString fromContract, QString maximumPaid, QString received,
                                                    QString toContract) const
{
    return sendSwap(m_router, m_clock(), SwapKind::TokenForExactOut, std::move(key), std::move(fromContract),
                    std::move(maximumPaid), std::move(received), std::move(toContract));
}

QCoro::Task<QString> SwapService::approveTokenAmount(QString key, QString tokenContract) const
{
    return approve(m_client, m_chainId, m_routerAddress, std::move(key), std::move(tokenContract));
}

QCoro::Task<std::variant<BigInt, QString>> SwapService::checkTokenApproveAmount(QString owner, QString tokenContract,
                                                                                std::optional<eth::Deadline> deadline) const
{
    // Both arms yield a client by value: one that ends at the deadline, or a copy of the plain one
    // when no deadline is given.
    return allowance(deadline ? m_client.until(*deadline) : m_client, m_chainId, m_routerAddress, std::move(owner),
                     std::move(tokenContract));
}

QCoro::Task<QString> SwapService::wrap(QString amount, QString key, QString wrappedContract,
                                       std::optional<CoinSwapGas> gas) const
{
    return wrapOrUnwrap(m_client, m_chainId, true, std::move(amount), std::move(key), std::move(wrappedContract),
                        std::move(gas));
}

QCoro::Task<QString> SwapService::unwrap(QString amount, QString key, QString wrappedContract) const
{
    // `false` selects the withdraw branch, and the empty gas fits it because that branch pays no
    // coin.
    return wrapOrUnwrap(m_client, m_chainId, false, std::move(amount), std::move(key), std::move(wrappedContract), {});
}

/*
 * Builds the token calls as free functions over a contract the caller supplies. Reads go through
 * small coroutines that await one output and convert it, while the fee estimate and the signed
 * writes go straight to the contract's own methods. Functions are picked by full signature, and
 * addresses are passed as hex text. Nothing is stored between calls, so each write is handed its
 * key and chain id.
 */
#include "core/contracts/Erc20Calls.h"

namespace erc20_calls {

namespace {
// Shared by transferFee and transfer, so the fee is estimated for the same function that is later
// sent.
const QString kTransfer = QStringLiteral("transfer(address,uint256)");

// The contract is a by-value parameter: the public functions take a reference, and the copy made
// here lets the caller's object go away while the read is pending.
QCoro::Task<BigInt> readInteger(eth::Contract token, QString function, ethabi::Value::List args)
{
    const ethabi::Value value = co_await token.readOne(std::move(function), std::move(args));
    co_return value.toInteger();
}

QCoro::Task<QString> readText(eth::Contract token, QString function)
{
    // Named, not written as {} inside the co_await (GCC 12 miscompiles that).
    ethabi::Value::List noArgs;
    const ethabi::Value value = co_await token.readOne(std::move(function), std::move(noArgs));
    co_return value.toString();
}

QCoro::Task<int> readDecimals(eth::Contract token)
{
    // A named local for the same reason as in readText.
    ethabi::Value::List noArgs;
    const BigInt decimals = co_await readInteger(std::move(token), QStringLiteral("decimals()"), std::move(noArgs));
    co_return decimals.convert_to<int>(); // uint8: always in range
}
} // namespace

QCoro::Task<BigInt> balanceOf(const eth::Contract &token, eth::Address holder)
{
    return readInteger(token, QStringLiteral("balanceOf(address)"), {holder.toHex()});
}

QCoro::Task<BigInt> totalSupply(const eth::Contract &token)
{
    return readInteger(token, QStringLiteral("totalSupply()"), {});
}

QCoro::Task<BigInt> allowance(const eth::Contract &token, eth::Address owner, eth::Address spender)
{
    return readInteger(token, QStringLiteral("allowance(address,address)"), {owner.toHex(), spender.toHex()});
}

QCoro::Task<QString> name(const eth::Contract &token)
{
    return readText(token, QStringLiteral("name()"));
}

QCoro::Task<QString> symbol(const eth::Contract &token)
{
    return readText(token, QStringLiteral("symbol()"));
}

QCoro::Task<int> decimals(const eth::Contract &token)
{
    return readDecimals(token);
}

QCoro::Task<eth::GasEstimate> transferFee(const eth::Contract &token, eth::Address sender, eth::Address recipient,
                                          BigInt amount)
{
    // Takes the sender's address and no key, since nothing is signed for an estimate.
    return token.estimateFee(kTransfer, {recipient.toHex(), std::move(amount)}, sender);
}

QCoro::Task<QString> transfer(const eth::Contract &token, eth::Address recipient, BigInt amount, eth::PrivateKey key,
                              BigInt chainId, eth::TxRequest base)
{
    return token.write(kTransfer, {recipient.toHex(), std::move(amount)}, std::move(key), std::move(chainId),
                       std::move(base));
}

QCoro::Task<QString> approve(const eth::Contract &token, eth::Address spender, BigInt value, eth::PrivateKey key,
                             BigInt chainId, eth::TxRequest base)
{
    return token.write(QStringLiteral("approve(address,uint256)"), {spender.toHex(), std::move(value)}, std::move(key),
                       std::move(chainId), std::move(base));
}

QCoro::Task<QString> deposit(const eth::Contract &token, eth::PrivateKey key, BigInt chainId, eth::TxRequest base)
{
    return token.write(QStringLiteral("deposit()"), {}, std::move(key), std::move(chainId), std::move(base));
}

QCoro::Task<QString> withdraw(const eth::Contract &token, BigInt wad, eth::PrivateKey key, BigInt chainId)
{
    // No base request is accepted here, so unlike with the other writes a caller cannot choose the
    // gas price or nonce.
    return token.write(QStringLiteral("withdraw(uint256)"), {std::move(wad)}, std::move(key), std::move(chainId));
}

} // namespace erc20_calls

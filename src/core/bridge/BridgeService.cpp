/*
 * Reads the bridge's fee and a token's allowance and balance, and estimates and sends approvals
 * and deposits. The public methods that answer a task are not coroutines themselves: they pass
 * copies of the members and their arguments to the free coroutines above them, which take
 * everything by value. A task therefore stays valid after the service that made it is gone, as
 * with a temporary returned by until(). The estimate and the sending of a deposit build their
 * arguments through the same helper, so both describe the same call.
 */
#include "core/bridge/BridgeService.h"

#include <QRegularExpression>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/contracts/Erc20.h"
#include "core/contracts/Erc20Calls.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Hex.h"
#include "core/eth/Units.h"
#include "core/utils/Web3Utils.h"

namespace {

// The largest value of a 256-bit word. BigInt is unbounded, so the shift to 2^256 does not
// overflow before 1 is taken off.
const BigInt kMaxApproval = (BigInt(1) << 256) - 1;

// The deposit's three arguments from the texts the screen holds.
struct DepositArgs
{
    BigInt destinationId;
    // Exactly 32 bytes; depositArgs refuses other lengths.
    QByteArray resourceId;
    QByteArray data;
};

// Throws for a text it cannot use. depositFee lets that reach its caller, while sendDeposit turns
// it into the answer's text.
DepositArgs depositArgs(const QString &amount, const QString &destinationId, const QString &recipient,
                        const QString &resourceId)
{
    bool ok = false;
    // Base 10 is fixed, so "0x05" fails, as do "-1" and an empty text. "255" is the last id
    // accepted and "256" is refused.
    const uint id = destinationId.trimmed().toUInt(&ok, 10);
    if (!ok || id > 255)
        throw eth::FormatError(QStringLiteral("%1 is not a destination id (0 to 255)").arg(destinationId).toStdString());
    QByteArray resource = hexToBytes(resourceId);
    if (resource.size() != 32)
        throw eth::FormatError(QStringLiteral("the resource id %1 is not 32 bytes").arg(resourceId).toStdString());
    // The amount is scaled by 10^18, so "1.5" becomes 1500000000000000000 units. The recipient is
    // trimmed here because createData accepts no surrounding spaces.
    return {BigInt(id), resource, BridgeService::createData(eth::parseEther(amount), recipient.trimmed())};
}

QCoro::Task<BigInt> nodeGasPrice(eth::JsonRpcClient client)
{
    co_return co_await client.callQuantity(QStringLiteral("eth_gasPrice"));
}

// A failure and a fee that really is 0 look the same to the caller; only the log tells them apart.
QCoro::Task<BigInt> readFee(Brevane_bridge bridge)
{
    try {
        co_return co_await bridge.fee();
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Error Get Bridge Fee == ") + errorText(e));
        co_return BigInt(0);
    }
}

// The addresses are parsed inside the try, so a malformed one is answered as text just like a
// failed read. The co_await must stay inside it too, or the call's exceptions would escape the
// handler.
QCoro::Task<std::variant<BigInt, QString>> allowance(eth::JsonRpcClient client, BigInt chainId, QString owner,
                                                     QString spender, QString token)
{
    try {
        const Erc20 erc20(eth::Address::parse(token.trimmed()), client, chainId);
        co_return co_await erc20.allowance(eth::Address::parse(owner.trimmed()), eth::Address::parse(spender.trimmed()));
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Error Get Approved Amount == ") + errorText(e));
        co_return eth::readFailureText(e);
    }
}

QCoro::Task<std::variant<BigInt, QString>> balance(eth::JsonRpcClient client, BigInt chainId, QString owner, QString token)
{
    try {
        const Erc20 erc20(eth::Address::parse(token.trimmed()), client, chainId);
        co_return co_await erc20_calls::balanceOf(erc20.contract(), eth::Address::parse(owner.trimmed()));
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Error Get Token Balance == ") + errorText(e));
        co_return eth::readFailureText(e);
    }
}

QCoro::Task<QString> approve(eth::JsonRpcClient client, BigInt chainId, QString key, QString spender, QString token)
{
    try {
        const Erc20 erc20(eth::Address::parse(token.trimmed()), client, chainId);
        // The spender and the key are parsed before the gas price is asked for, so a bad text ends
        // the call without a request for it.
        const eth::Address approved = eth::Address::parse(spender.trimmed());
        const eth::PrivateKey signer = eth::PrivateKey::fromHex(key);
        eth::TxRequest tx;
        // With a node price of 5 gwei the approval offers 15 gwei.
        tx.gasPrice = co_await nodeGasPrice(client) + BridgeService::kApprovalGasPriceExtra;
        co_return co_await erc20.approve(approved, kMaxApproval, signer, tx);
    } catch (const eth::UnconfirmedBroadcastError &) {
        // This handler has to stay ahead of the general one, which would otherwise turn an
        // uncertain send into an ordinary failure text and invite a second one.
        throw; // it may have been sent: the caller follows its own hash
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Error Approve Token == ") + errorText(e));
        co_return errorText(e);
    }
}

// Has no try of its own: a made-up figure would be mistaken for a real fee, so failures reach the
// caller as exceptions.
QCoro::Task<BigInt> depositFee(Brevane_bridge bridge, eth::JsonRpcClient client, QString amount, BigInt value,
                               QString destinationId, QString recipient, QString resourceId, QString sender)
{
    const DepositArgs args = depositArgs(amount, destinationId, recipient, resourceId);
    eth::TxRequest tx;
    // The estimate simulates the call with the payment attached, so `value` should be the same
    // amount that the deposit will send.
    tx.value = value;
    // (Built apart: GCC mishandles initializer lists that span a suspension.)
    ethabi::Value::List call{args.destinationId, args.resourceId, args.data};
    const eth::Address from = eth::Address::parse(sender.trimmed());
    const BigInt gas = co_await bridge.contract().estimateGas(QStringLiteral("deposit"), std::move(call), from, tx);
    const BigInt price = co_await nodeGasPrice(client);
    // 200000 gas at 5 gwei gives 10^15 wei, or 0.001 of the native coin. The `value` paid to the
    // bridge is not included.
    co_return gas *price;
}

QCoro::Task<QString> sendDeposit(Brevane_bridge bridge, QString amount, QString key, QString destinationId, BigInt value,
                                 QString recipient, QString resourceId)
{
    try {
        const DepositArgs args = depositArgs(amount, destinationId, recipient, resourceId);
        eth::TxRequest tx;
        // Only the payment is set on the request here; unlike approve, no gas price is chosen.
        tx.value = value;
        co_return co_await bridge.deposit(args.destinationId, args.resourceId, args.data, eth::PrivateKey::fromHex(key), tx);
    } catch (const eth::UnconfirmedBroadcastError &) {
        // Caught ahead of the general handler for the same reason as in approve.
        throw; // it may have been sent: the caller follows its own hash
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Error Bridge Deposit == ") + errorText(e));
        co_return errorText(e);
    }
}

} // namespace

// Members are initialised in the order the class declares them. m_bridge is built from the three
// others, so it must stay declared last, and it reads the members because the parameters have been
// moved from.
BridgeService::BridgeService(eth::JsonRpcClient client, BigInt chainId, const QString &bridgeAddress)
    : m_client(std::move(client)), m_chainId(std::move(chainId)),
      m_bridgeAddress(eth::Address::parse(bridgeAddress.trimmed())), m_bridge(m_bridgeAddress, m_client, m_chainId)
{
}

// Goes through the constructor so that m_bridge is rebuilt on the bounded client as well;
// replacing the client alone would leave the contract calls without the deadline.
BridgeService BridgeService::until(eth::Deadline deadline) const
{
    return BridgeService(m_client.until(deadline), m_chainId, m_bridgeAddress.toHex());
}

QCoro::Task<BigInt> BridgeService::getBridgeFee() const
{
    return readFee(m_bridge);
}

QCoro::Task<std::variant<BigInt, QString>> BridgeService::getApprovedAmountOfToken(QString owner, QString spender,
                                                                                   QString token) const
{
    return allowance(m_client, m_chainId, std::move(owner), std::move(spender), std::move(token));
}

QCoro::Task<std::variant<BigInt, QString>> BridgeService::tokenBalance(QString owner, QString token) const
{
    return balance(m_client, m_chainId, std::move(owner), std::move(token));
}

QCoro::Task<QString> BridgeService::approveToken(QString privateKey, QString spender, QString token) const
{
    return approve(m_client, m_chainId, std::move(privateKey), std::move(spender), std::move(token));
}

QByteArray BridgeService::createData(const BigInt &amount, const QString &recipient)
{
    const QString digits = recipient.mid(2);
    // At least one whole pair is required, so a bare "0x" and an odd number of digits are both
    // refused. The count is not tied to 20 bytes.
    static const QRegularExpression hexPairs(QStringLiteral("^(?:[0-9a-fA-F]{2})+$"));
    if (!recipient.startsWith(QLatin1String("0x")) || !hexPairs.match(digits).hasMatch())
        throw eth::FormatError(QStringLiteral("%1 is not a recipient address").arg(recipient).toStdString());
    const QByteArray bytes = eth::fromHex(digits);
    // The recipient's bytes follow unpadded, and the length word says where they end. A 20-byte
    // address gives 32 + 32 + 20 = 84 bytes, with 20 in the second word.
    return eth::toBigEndianPadded(amount, 32) + eth::toBigEndianPadded(BigInt(bytes.size()), 32) + bytes;
}

QCoro::Task<BigInt> BridgeService::getDepositGas(QString amount, BigInt value, QString destinationId, QString recipient,
                                                 QString resourceId, QString sender) const
{
    // depositFee takes `value` before the destination id and sendDeposit takes it after. Several
    // neighbouring arguments are all QString, so swapping two of them would still compile.
    return depositFee(m_bridge, m_client, std::move(amount), std::move(value), std::move(destinationId),
                      std::move(recipient), std::move(resourceId), std::move(sender));
}

QCoro::Task<QString> BridgeService::deposit(QString amount, QString privateKey, QString destinationId, BigInt value,
                                            QString recipient, QString resourceId) const
{
    return sendDeposit(m_bridge, std::move(amount), std::move(privateKey), std::move(destinationId), std::move(value),
                       std::move(recipient), std::move(resourceId));
}

QCoro::Task<BigInt> BridgeService::gasPrice() const
{
    return nodeGasPrice(m_client);
}

/*
 * Reads ERC-20 tokens and sends token transfers by joining the parsed ABI, a contract address and
 * the service's client into an eth::Contract for the erc20_calls functions. The ABI is parsed on
 * first need and then shared by all contracts. Queries with several steps or their own error
 * handling run in file-local coroutines that hold their contract by value.
 */
#include "core/wallet/ERC20TokenService.h"

#include <QFile>

#include "core/abi/AbiError.h"
#include "core/contracts/Erc20Calls.h"
#include "core/eth/RpcError.h"

namespace {
const QString kAbiPath = QStringLiteral(":/packages/web3_wallet_backend/assets/abis/erc20.abi.json");

QCoro::Task<web3_wallet_backend::TokenDetail> detailOf(eth::Contract token)
{
    web3_wallet_backend::TokenDetail detail;
    detail.name = co_await erc20_calls::name(token);
    detail.symbol = co_await erc20_calls::symbol(token);
    const int decimals = co_await erc20_calls::decimals(token);
    detail.decimals = QString::number(decimals);
    // A contract may answer with an empty name or symbol without failing; the detail is then
    // returned, but marked not valid.
    detail.isValid = !detail.name.isEmpty() && !detail.symbol.isEmpty();
    co_return detail;
}

QCoro::Task<std::optional<int>> decimalsOf(eth::Contract token)
{
    try {
        // Awaited inside the try: handing the task back unawaited would let its exceptions pass
        // the handlers below.
        co_return co_await erc20_calls::decimals(token);
    } catch (const ethabi::AbiError &) {
        co_return std::nullopt; // no contract, or no such function
    } catch (const eth::RpcError &e) {
        // Only an error answered by the node counts as "no decimals". Swallowing the other kinds
        // would make Token fall back to 18 places and misscale an amount because of a connection
        // failure.
        if (e.kind() != eth::RpcError::Kind::Node)
            throw;
        co_return std::nullopt; // the call reverted
    }
}
} // namespace

QString loadAbi()
{
    QFile file(kAbiPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

ERC20TokenService::ERC20TokenService(eth::JsonRpcClient client) : m_client(std::move(client)) {}

std::shared_ptr<const ethabi::ContractAbi> ERC20TokenService::abi()
{
    // If parsing throws, the static stays uninitialised and the next call tries again.
    static const auto parsed = std::make_shared<const ethabi::ContractAbi>(
        ethabi::ContractAbi::fromJson(loadAbi().toUtf8()));
    return parsed;
}

eth::Contract ERC20TokenService::contractAt(eth::Address contract) const
{
    return eth::Contract(abi(), contract, m_client);
}

QCoro::Task<BigInt> ERC20TokenService::getBalance(eth::Address holder, eth::Address contract) const
{
    return erc20_calls::balanceOf(contractAt(contract), holder);
}

QCoro::Task<web3_wallet_backend::TokenDetail> ERC20TokenService::getDetail(eth::Address contract) const
{
    return detailOf(contractAt(contract));
}

QCoro::Task<std::optional<int>> ERC20TokenService::getDecimals(eth::Address contract) const
{
    return decimalsOf(contractAt(contract));
}

QCoro::Task<eth::GasEstimate> ERC20TokenService::getEstGasFee(BigInt amount, eth::Address sender, eth::Address recipient,
                                                              eth::Address contract) const
{
    return erc20_calls::transferFee(contractAt(contract), sender, recipient, std::move(amount));
}

QCoro::Task<QString> ERC20TokenService::transfer(BigInt amount, eth::PrivateKey key, eth::Address recipient,
                                                 eth::Address contract, BigInt chainId, eth::BroadcastHooks hooks) const
{
    eth::TxRequest base;
    base.hooks = std::move(hooks);
    return erc20_calls::transfer(contractAt(contract), recipient, std::move(amount), std::move(key), std::move(chainId),
                                 std::move(base));
}

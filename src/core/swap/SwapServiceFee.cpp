// SwapService::coinSwapFee: the network fee that paying the coin may take,
// for MAX to leave it in the wallet.
#include <QDateTime>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/contracts/Erc20.h"
#include "core/eth/EthErrors.h"
#include "core/swap/SwapService.h"

namespace {

QCoro::Task<std::optional<CoinSwapGas>> feeOf(eth::JsonRpcClient client, BigInt chainId, std::optional<Swap> router,
                                              QString owner, QString fromContract, QString toContract, BigInt value)
{
    try {
        const eth::Address from = eth::Address::parse(owner);
        eth::TxRequest paying;
        paying.value = value;
        eth::GasEstimate estimate;
        if (fromContract.compare(toContract, Qt::CaseInsensitive) == 0) {
            const Erc20 wrapped(eth::Address::parse(fromContract), client, chainId);
            estimate = co_await wrapped.contract().estimateFee(QStringLiteral("deposit()"), {}, from, paying);
        } else {
            if (!router)
                throw eth::FormatError("the router address of this installation is not a valid address");
            // The exact-input swap of the coin, to the owner, with no bound:
            // the one the coin's MAX leads to.
            ethabi::Value::List path{ethabi::Value(eth::Address::parse(fromContract).toHex()),
                                     ethabi::Value(eth::Address::parse(toContract).toHex())};
            const ethabi::Value::List args{BigInt(0), ethabi::Value(std::move(path)), from.toHex(),
                                           BigInt(QDateTime::currentSecsSinceEpoch() + SwapService::kDeadlineSeconds)};
            estimate = co_await router->contract().estimateFee(QStringLiteral("swapExactETHForTokens"), args, from, paying);
        }
        // The swap's write adds a quarter to the estimate for its gas limit,
        // and the node holds back the whole limit: so much is kept.
        co_return CoinSwapGas{BigInt(estimate.gas + estimate.gas / 4), estimate.gasPrice};
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Error Swap Fee == ") + errorText(e));
        co_return std::nullopt;
    }
}

} // namespace

QCoro::Task<std::optional<CoinSwapGas>> SwapService::coinSwapFee(QString owner, QString fromContract, QString toContract,
                                                                 BigInt value) const
{
    return feeOf(m_client, m_chainId, m_router, std::move(owner), std::move(fromContract), std::move(toContract),
                 std::move(value));
}

// DBController::updateFiat: USD prices of the coins (maker's API and the
// public price API) and of the own network's tokens (router quotes against
// the wrapped coin, times the coin's price).
#include <QUrl>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/decimal/Big.h"
#include "core/eth/JsonRpcClient.h"
#include "core/settings/InstallSettings.h"
#include "core/swap/SwapService.h"
#include "store/DBController.h"
#include "store/api/ApiService.h"

namespace {

const QString kCoin = QStringLiteral("BRV");
const QString kWrappedCoin = QStringLiteral("WBRV");

// Wrapped coins that one whole token buys through the router; none when no
// router service could be made (0.0 when the router cannot quote).
QCoro::Task<std::optional<double>> routerRate(QString rpcUrl, QString ticker, QString contract)
{
    try {
        // A fresh client per token, as every chain service opens its own.
        const eth::JsonRpcClient client{QUrl(rpcUrl)};
        const QString method = QStringLiteral("eth_chainId");
        const QJsonArray noParams;
        const BigInt chainId = co_await client.callQuantity(method, noParams);
        const SwapService swap(client, chainId);
        const QString one = QStringLiteral("1");
        const QString wrapped = InstallSettings::instance().wrappedCoinContract();
        co_return co_await swap.getAmountOutRate(one, contract, wrapped);
    } catch (const std::exception &error) {
        Log::write(QStringLiteral("Update Token ") + ticker + QStringLiteral(" Fiat Error == ") + errorText(error));
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<void> DBController::updateFiat()
{
    QPointer<DBController> self(this);
    QPointer<ApiService> api = this->api();

    const std::optional<QString> brv = co_await api->getFiatPrice(Coins::BRV);
    if (!self)
        co_return;
    if (brv) {
        // Both own networks' chain rows carry the ticker BRV.
        updateFiatValue(kCoin, *brv);
        updateTokenFiatValue(kCoin, *brv);
        updateTokenFiatValue(kWrappedCoin, *brv);
    }

    if (!api)
        co_return;
    const std::optional<QString> matic = co_await api->getFiatPrice(Coins::MATIC);
    if (!self)
        co_return;
    if (matic) {
        updateFiatValue(QStringLiteral("MATIC"), *matic);
        updateTokenFiatValue(QStringLiteral("WMATIC"), *matic);
    }

    // Without the coin's price no token of the own network is repriced.
    if (!brv)
        co_return;
    const QList<Chain> chains = co_await getAllChain();
    if (!self)
        co_return;
    for (const Chain &chain : chains) {
        if (chain.chainTicker != kCoin)
            continue;
        const QList<Token> tokens = co_await getTokensByChainID(chain.chainId);
        if (!self)
            co_return;
        for (const Token &token : tokens) {
            if (token.tokenTicker == kWrappedCoin)
                continue;
            const std::optional<double> rate = co_await routerRate(chain.primaryRPCUrl, token.tokenTicker,
                                                                   token.tokenContract);
            if (!self)
                co_return;
            const Big price = Big(rate.value_or(0.0)).times(Big(*brv));
            updateTokenFiatValue(token.tokenTicker, price.toStringAsFixed(18));
        }
    }
}

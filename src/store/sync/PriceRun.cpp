// DBController::updateFiat: USD prices of the coins (maker's API and the
// public price API) and of the own network's tokens (router quotes).
#include "store/DBController.h"
#include "store/sync/SyncSupport.h"

QCoro::Task<void> DBController::updateFiat()
{
    QPointer<DBController> self(this);
    QPointer<ApiService> api = sync_support::api();

    const std::optional<QString> brv = co_await api->getFiatPrice(Coins::BRV);
    if (!self)
        co_return;
    if (brv) {
        // Both own networks' chain rows carry the ticker BRV.
        updateFiatValue(QStringLiteral("BRV"), *brv);
        updateTokenFiatValue(QStringLiteral("BRV"), *brv);
        updateTokenFiatValue(QStringLiteral("WBRV"), *brv);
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
}

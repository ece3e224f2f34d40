// The bridge tab's history: the maker's API's list of the wallet's bridge
// transfers, and the lookups its rows are drawn with.
#include "app/modules/convert/bridge/BridgeController.h"

#include <QUrl>

#include "core/common/Registry.h"
#include "core/settings/InstallSettings.h"
#include "core/utils/Web3Utils.h"
#include "store/api/ApiService.h"
#include "ui/toast/BrevaneToast.h"

QCoro::Task<void> BridgeController::getBridgeTrx(bool silent)
{
    auto alive = guard();
    const std::optional<Wallet> w = wallet();
    ApiService *api = Registry::find<ApiService>();
    if (!w || !api)
        co_return;
    // Only the newest request's answer counts, and only for the wallet it
    // was asked for.
    const quint64 request = ++m_historyRequest;
    const QString address = w->walletAddress;
    if (!silent) {
        m_isHistoryLoading = true;
        update();
    }
    QString url;
    if (addressIsValid(address))
        url = InstallSettings::instance().makerApiOrigin() + QStringLiteral("/api/v1/bridge/getTrxList?address=")
              + QString::fromLatin1(QUrl::toPercentEncoding(address.trimmed()));
    const Result answer = co_await api->newGetRequest(url);
    if (!alive || request != m_historyRequest)
        co_return;
    const std::optional<Wallet> now = wallet();
    if (!now || now->walletAddress != address)
        co_return;
    m_isHistoryLoading = false;
    if (answer.status) {
        if (answer.data.isArray())
            m_history = answer.data.toArray();
    } else {
        BrevaneToast::showError(m_bridgeContext, answer.message);
    }
    update();
}

QCoro::Task<void> BridgeController::onRefresh()
{
    co_await getBridgeTrx(true);
}

bridge_rows::Lookup BridgeController::lookup() const
{
    return {m_bridgeConfig, m_allChains, InstallSettings::instance().value(QStringLiteral("mainnetExplorerUrl"))};
}

void BridgeController::openTrxDetail(const QString &name, const QString &hash) const
{
    if (canOpenLink(hash))
        openLinks(getBlockExplorerUrl(name) + QStringLiteral("/tx/") + hash);
}

// The bridge tab's history: the maker's API's list of the wallet's bridge
// transfers, and the lookups its rows are drawn with.
#include "app/modules/convert/bridge/BridgeController.h"

#include <QUrl>

#include "core/common/Async.h"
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
    Result answer = co_await api->newGetRequest(url);
    if (!alive || request != m_historyRequest)
        co_return;
    const std::optional<Wallet> now = wallet();
    if (!now || now->walletAddress != address)
        co_return;
    if (answer.status && answer.data.isArray()) {
        // The rows are worked out, and compared by key with those shown, on
        // a worker: a history may hold tens of thousands of entries. The
        // answer is freed there too.
        auto work = [data = std::move(answer.data), lookup = lookup(), shown = m_history]() mutable {
            QList<bridge_rows::HistoryRow> rows = bridge_rows::rowsOf(data.toArray(), lookup);
            data = QJsonValue();
            bridge_rows::HistoryChange change = bridge_rows::changeFrom(shown, rows);
            return std::make_pair(std::move(rows), std::move(change));
        };
        auto [rows, change] = co_await async::offThread(std::move(work));
        if (!alive || request != m_historyRequest)
            co_return;
        const std::optional<Wallet> still = wallet();
        if (!still || still->walletAddress != address)
            co_return;
        if (change.kind != bridge_rows::HistoryChange::Kind::Same)
            setHistory(std::move(rows), std::move(change));
        else
            async::releaseOffThread(std::move(rows));
        m_historyFailure.clear();
    } else if (!answer.status) {
        BrevaneToast::showError(m_bridgeContext, answer.message);
        // A list never read is not shown as an empty one.
        if (m_history.isEmpty())
            m_historyFailure = flows::ReadWait::failureText(QStringLiteral("Your bridge transfers"), answer.message);
    }
    m_isHistoryLoading = false;
    update();
}

void BridgeController::setHistory(QList<bridge_rows::HistoryRow> rows, bridge_rows::HistoryChange change)
{
    // The list it replaces may be long: freed on a worker.
    async::releaseOffThread(std::exchange(m_history, std::move(rows)));
    m_historyChange = std::move(change);
    ++m_historyRevision;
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

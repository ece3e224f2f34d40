// The refer report and the own refer code, each kept as the service sent it.
#include <QJsonArray>
#include <QJsonObject>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/wallets/NodeWalletRules.h"
#include "core/common/Log.h"
#include "store/api/JsonText.h"
#include "ui/toast/BrevaneToast.h"

QCoro::Task<void> NodeController::getAllReferList(bool silent)
{
    auto alive = guard();
    const quint64 epoch = m_signInEpoch;
    const Result result = co_await m_api.send(node_api::Request::ReferNodes);
    if (!alive || epoch != m_signInEpoch)
        co_return;
    const auto nodes = result.status ? node_wallets::objectsOf(result.data) : std::nullopt;
    if (!nodes) {
        Log::write(kNodeLogTag + QStringLiteral("no refer report: ") + result.message);
        co_return;
    }
    m_referNodes = *nodes;
    update();
}

QCoro::Task<void> NodeController::getReferCode()
{
    auto alive = guard();
    const quint64 epoch = m_signInEpoch;
    m_referCodeLoading = true;
    update();
    const Result result = co_await m_api.send(node_api::Request::GetRefer);
    if (!alive || epoch != m_signInEpoch)
        co_return;
    m_referCodeLoading = false;
    update();
    if (!result.status || !result.data.isObject())
        co_return;
    const QJsonObject data = result.data.toObject();
    m_ownReferCode = json_text::of(data.value(QLatin1String("referKey")));
    if (data.contains(QLatin1String("dynamicLink")))
        m_inviteLink = json_text::of(data.value(QLatin1String("dynamicLink")));
    update();
}

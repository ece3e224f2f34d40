// The signed-in loads as far as the screen uses them yet: the node wallets,
// the refer report and the own refer code, each kept as the service sent it.
#include <QJsonArray>
#include <QJsonObject>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "core/common/Log.h"
#include "store/api/JsonText.h"
#include "ui/toast/BrevaneToast.h"

namespace {


// The objects of a list answer; nothing when the answer is not a list.
std::optional<QList<QVariantMap>> objectsOf(const QJsonValue &data)
{
    if (!data.isArray())
        return std::nullopt;
    QList<QVariantMap> objects;
    for (const QJsonValue &item : data.toArray())
        if (item.isObject())
            objects.append(item.toObject().toVariantMap());
    return objects;
}

} // namespace

QCoro::Task<void> NodeController::getNodeWallets()
{
    auto alive = guard();
    const Result result = co_await m_api.send(node_api::Request::GetWallets);
    if (!alive)
        co_return;
    if (!result.status) {
        BrevaneToast::showError(m_context, result.message);
        co_return;
    }
    const auto wallets = objectsOf(result.data);
    if (!wallets) {
        Log::write(kNodeLogTag + QStringLiteral("the node wallets are not a list"));
        co_return;
    }
    m_nodeWallets = *wallets;
    update();
}

// The referral loads are the rewards part's (rewards/NodeRewards.cpp).
QCoro::Task<void> NodeController::getAllReferList(bool silent)
{
    co_await m_rewards->getAllReferList(silent);
}

QCoro::Task<void> NodeController::getReferCode()
{
    co_await m_rewards->getReferCode();
}

const QList<QVariantMap> &NodeController::referNodes() const
{
    return m_rewards->referNodes();
}

const QString &NodeController::ownReferCode() const
{
    return m_rewards->ownReferCode();
}

const QString &NodeController::inviteLink() const
{
    return m_rewards->inviteLink();
}

// The two entries of the key flows and the pieces their parts share.
#include "app/modules/node/keys/NodeKeys.h"
#include "app/flows/HeldCancel.h"

#include <QSet>
#include <QTimer>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/ServiceWait.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "app/modules/node/wallets/NodeWalletRules.h"
#include "core/common/Async.h"
#include "core/common/Registry.h"
#include "store/DBController.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"

namespace {
// Every node screen's key flows, for the follows of the top-ups.
QList<NodeKeys *> &liveKeys()
{
    static QList<NodeKeys *> all;
    return all;
}
} // namespace

NodeKeys::NodeKeys(NodeController *node)
    : QObject(node), m_node(node), m_api(Registry::find<ApiService>(), node->signInRefusal())
{
    liveKeys().append(this);
    // The step's Cancel: offered, under way or sent.
    connect(&flows::HeldCancels::instance(), &flows::HeldCancels::changed, this, [this] { update(); });
}

NodeKeys::~NodeKeys()
{
    liveKeys().removeAll(this);
}

QSet<QString> &NodeKeys::toldTopUps()
{
    static QSet<QString> told;
    return told;
}

bool NodeKeys::endToldByADialog(const QString &hash)
{
    const QString own = hash.toLower();
    if (toldTopUps().remove(own))
        return true;
    for (const NodeKeys *keys : std::as_const(liveKeys()))
        for (int f = 0; f < 2; ++f)
            if (keys->m_keyDialog[f] && keys->m_state[f].waitingFor.toLower() == own)
                return true;
    return false;
}

void NodeKeys::update()
{
    // A step that waits for its payment may be left: Esc, or a tap beside it.
    for (int f = 0; f < 2; ++f)
        if (m_keyDialog[f]) {
            const bool waiting = m_state[f].transferStatus == 1;
            m_keyDialog[f]->setDismissOnBack(waiting);
            m_keyDialog[f]->setDismissOnTapOutside(waiting);
        }
    m_node->update();
}

QWidget *NodeKeys::context() const
{
    return m_node->context();
}

std::optional<QVariantMap> NodeKeys::nodeWallet() const
{
    return m_node->rewards()->selectedNodeWallet();
}

void NodeKeys::stop()
{
    for (int i = 0; i < 2; ++i) {
        delete m_timer[i];
        m_timer[i] = nullptr;
        ++m_generation[i];
    }
}

// ---- buy entry ----

QCoro::Task<void> NodeKeys::checkReferByCode()
{
    auto alive = m_node->guard();
    // No other plan is offered while a payment for one is on its way.
    if (openHeldPayment())
        co_return;
    node_wait::Ask ask{node_api::Request::CheckRefer, QString(),
                       node_wait::readLabel(QStringLiteral("Checking your referral."), QStringLiteral("Your referral"))};
    const std::optional<Result> result = co_await node_wait::read(m_node, context(), m_api, std::move(ask));
    if (!alive || !result)
        co_return; // told, or left
    if (!result->status) {
        BrevaneToast::show(context(), result->message);
        co_return;
    }
    const QString code = result->data.isString() ? result->data.toString() : QString();
    if (code.isEmpty()) {
        m_appliedReferCode.clear();
        m_node->rewards()->referralDialog([this] { goOnBuy(); });
        co_return;
    }
    m_appliedReferCode = code;
    update();
    co_await m_node->rewards()->checkWalletIsActivate([this] { goOnBuy(); });
}

bool NodeKeys::openHeldPayment()
{
    const std::optional<QString> to = node_wallets::addressOf(nodeWallet().value_or(QVariantMap()));
    if (!to || !node_keys::PendingTopUps::of(*to))
        return false;
    if (!m_planDialog && !m_keyDialog[int(Flow::Buy)]) {
        m_state[int(Flow::Buy)].heldFirst = true;
        openKeyDialog(Flow::Buy); // its step waits for the payment
    }
    return true;
}

void NodeKeys::goOnBuy()
{
    async::startDetached(afterActivation(), kNodeLogTag + QStringLiteral("buy key"));
}

QCoro::Task<void> NodeKeys::afterActivation()
{
    auto alive = m_node->guard();
    State &s = m_state[int(Flow::Buy)];
    if (s.prices.isEmpty()) {
        co_await getNodePrice(Flow::Buy);
        if (!alive)
            co_return;
        if (s.prices.isEmpty())
            co_return; // no prices: the user can press "Buy" again
        selectPlanDialog();
    } else {
        selectPlanDialog();
        async::startDetached(getNodePrice(Flow::Buy), kNodeLogTag + QStringLiteral("key price"));
    }
    async::startDetached(updateBalance(Flow::Buy), kNodeLogTag + QStringLiteral("key balance"));
    startPlanRefreshing(Flow::Buy);
}

// ---- renew entry ----

QCoro::Task<void> NodeKeys::renewEntry()
{
    co_await m_node->rewards()->checkWalletIsActivateRenew(
        [this] { async::startDetached(afterRenewActivation(), kNodeLogTag + QStringLiteral("renew key")); });
}

QCoro::Task<void> NodeKeys::afterRenewActivation()
{
    auto alive = m_node->guard();
    State &s = m_state[int(Flow::Renew)];
    if (m_keyDialog[int(Flow::Renew)])
        co_return;
    if (s.prices.isEmpty()) {
        co_await getNodePrice(Flow::Renew);
        if (!alive)
            co_return;
    }
    const std::optional<QVariantMap> wallet = nodeWallet();
    std::optional<qint64> keyType;
    if (wallet && m_node->nodeService())
        keyType = co_await m_node->nodeService()->getNodeKeyType(
            node_wallets::textOf(*wallet, QStringLiteral("walletAddress")));
    if (!alive)
        co_return;
    // A key type that is no plan (nothing read, 0, 3, ...) opens the dialog
    // without a plan: no plan name, no price, nothing to send until one is known.
    s.keyType = keyType ? node_keys::planOfKeyType(*keyType) : QString();
    if (m_node->dbController()) {
        std::optional<Wallet> first = co_await m_node->dbController()->getFirstWallet();
        if (!alive)
            co_return;
        if (!first || !s.payWallet || s.payWallet->walletAddress != first->walletAddress)
            s.payWalletBalance.reset(); // another wallet's balance is not this one's
        s.payWallet = first;
    }
    s.planPrice = node_keys::priceOf(node_keys::planNamed(s.prices, s.keyType));
    applyAmounts(Flow::Renew);
    openKeyDialog(Flow::Renew);
    startPlanRefreshing(Flow::Renew);
    async::startDetached(updateBalance(Flow::Renew), kNodeLogTag + QStringLiteral("key balance"));
}

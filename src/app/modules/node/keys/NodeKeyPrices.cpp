// The plans' prices and stock, the paying wallet's balance and the two
// transfer flags, read again every 10 s while a flow is open.
#include <QTimer>

#include <exception>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/keys/NodeKeys.h"
#include "app/modules/node/wallets/NodeWalletRules.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/settings/InstallSettings.h"
#include "core/wallet/WalletUtil.h"
#include "store/DBController.h"

namespace {

const QString kBrvField = QStringLiteral("brv");
const QString kStockField = QStringLiteral("stock");

} // namespace

QString NodeKeys::nodeBalance(Flow flow) const
{
    const State &s = m_state[int(flow)];
    if (s.nodeBalanceRead)
        return node_keys::text18(*s.nodeBalanceRead);
    const std::optional<QVariantMap> wallet = nodeWallet();
    return wallet ? node_wallets::textOf(*wallet, QStringLiteral("balBRV")) : QString();
}

QCoro::Task<void> NodeKeys::getNodePrice(Flow flow)
{
    auto alive = m_node->guard();
    const int f = int(flow);
    const quint64 generation = m_generation[f];
    const quint64 asked = ++m_priceAsked[f];
    // An answer is applied unless a newer update of the same opening has
    // been applied already: a late older answer never overwrites a newer one,
    // and a price service slower than the refresh still gets its answers shown.
    const auto current = [this, f, generation, asked] { return generation == m_generation[f] && asked > m_priceApplied[f]; };
    const Result result = co_await m_api.send(node_api::Request::GetKeyBuyPrice);
    if (!alive || !current())
        co_return;
    const SwapService *swap = m_node->swapService();
    const NodeService *nodeService = m_node->nodeService();
    const QString wrapped = InstallSettings::instance().wrappedCoinContract();
    const QString nodeToken = InstallSettings::instance().nodeTokenContract();
    State &s = m_state[f];
    try {
        if (result.status) {
            // Every plan is priced again on each update, a chosen one too: the
            // cards, the price shown and the amounts are one answer's, and a
            // quote that failed once is filled by the next update that gets one.
            const QList<node_keys::Plan> plans = node_keys::plansOf(result.data.toObject());
            QList<node_keys::Plan> priced;
            for (node_keys::Plan plan : plans) {
                QString stock;
                if (flow == Flow::Buy) {
                    if (!nodeService)
                        throw std::runtime_error("the node contract is not connected");
                    qint64 n = 0;
                    // (No co_await inside a conditional expression: GCC 12 miscompiles it.)
                    if (plan.name == node_keys::kLite)
                        n = co_await nodeService->getStock();
                    else
                        n = co_await nodeService->getTrialStock();
                    if (!alive || !current())
                        co_return;
                    stock = QString::number(n);
                }
                std::optional<BigInt> quote;
                if (swap)
                    quote = co_await swap->quoteInUnits(plan.fields.value(node_keys::brvnKey(flow)).toString(), wrapped,
                                                        nodeToken);
                if (!alive || !current())
                    co_return;
                // A failed quote leaves the plan without a price: it cannot be bought at 0.
                if (quote)
                    plan.fields.insert(kBrvField, node_keys::text18(*quote));
                if (flow == Flow::Buy)
                    plan.fields.insert(kStockField, stock);
                priced.append(plan);
            }
            m_priceApplied[f] = asked;
            s.prices = priced;
            // The plan chosen when the answer is applied takes its price (and
            // stock) from it, whichever plan was chosen when it was asked.
            if (!s.keyType.isEmpty()) {
                const node_keys::Plan *chosen = node_keys::planNamed(s.prices, s.keyType);
                s.planPrice = node_keys::priceOf(chosen);
                if (flow == Flow::Buy && chosen)
                    s.planStock = chosen->fields.value(kStockField, QStringLiteral("0")).toString();
            }
            applyAmounts(flow);
        }
    } catch (const std::exception &error) {
        Log::write(QStringLiteral("All Plan = Error in Get Node plan === ") + errorText(error));
    }
    // A read that failed may have ended after the screen went.
    if (!alive)
        co_return;
    update();
    if (s.transferStatus == 0 && !s.onSecondStep)
        onTransferInit(flow);
}

void NodeKeys::applyAmounts(Flow flow)
{
    State &s = m_state[int(flow)];
    s.amounts = node_keys::amountRule(s.planPrice, nodeBalance(flow));
    // A renewal whose key has no plan on the node contract has no price to pay.
    if (flow == Flow::Renew && s.keyType.isEmpty())
        s.blocked = node_keys::kNoPlan;
    else if (s.planPrice && !s.amounts && !node_wallets::addressOf(nodeWallet().value_or(QVariantMap())))
        s.blocked = node_keys::kNoNodeAddress; // no balance will ever be read for it
    else
        s.blocked = !s.planPrice                         ? node_keys::kQuoteFailed
                    : !s.amounts                         ? node_keys::kBalanceUnknown
                    : s.payWallet && !s.payWalletBalance ? node_keys::kPayBalanceUnknown
                                                         : QString();
}

QCoro::Task<void> NodeKeys::updateBalance(Flow flow)
{
    auto alive = m_node->guard();
    const int f = int(flow);
    const quint64 generation = m_generation[f];
    State &s = m_state[f];
    // The node wallet's balance follows the chain (a top-up that has landed
    // shows at once); the listed one stands until the first read.
    const std::optional<QString> node = node_wallets::addressOf(nodeWallet().value_or(QVariantMap()));
    if (node) {
        const std::optional<BigInt> held = co_await nodeBalanceOnChain(*node);
        if (!alive || !isCurrent(flow, generation))
            co_return;
        if (held && node_wallets::addressOf(nodeWallet().value_or(QVariantMap())) == node)
            s.nodeBalanceRead = held;
    }
    if (!s.payWallet && m_node->dbController()) {
        std::optional<Wallet> first = co_await m_node->dbController()->getFirstWallet();
        if (!alive || !isCurrent(flow, generation))
            co_return;
        if (!s.payWallet) {
            s.payWallet = first;
            s.payWalletBalance.reset();
        }
    }
    if (s.payWallet && m_node->chain()) {
        const QString address = s.payWallet->walletAddress;
        std::optional<QString> balance;
        try {
            balance = co_await WalletUtil::getCoinBalance(address, m_node->chain()->primaryRPCUrl);
        } catch (const std::exception &error) {
            Log::write(kNodeLogTag + QStringLiteral("pay wallet balance Error = ") + errorText(error));
        }
        if (!alive || !isCurrent(flow, generation))
            co_return;
        // A balance of another wallet (chosen meanwhile) is not this one's.
        if (balance && s.payWallet && s.payWallet->walletAddress == address)
            if (const std::optional<BigInt> units = node_keys::unitsOf(*balance))
                s.payWalletBalance = units;
    }
    // The flags follow the balance at once (the stock plays no part in them),
    // also when the stock cannot be read below.
    if (s.transferStatus == 0 && !s.onSecondStep)
        onTransferInit(flow);
    if (flow == Flow::Buy && !s.keyType.isEmpty() && m_node->nodeService()) {
        try {
            const QString keyType = s.keyType;
            qint64 n = 0;
            if (keyType == node_keys::kLite)
                n = co_await m_node->nodeService()->getStock();
            else
                n = co_await m_node->nodeService()->getTrialStock();
            if (!alive || !isCurrent(flow, generation))
                co_return;
            // The stock of a plan left meanwhile is not the chosen one's.
            if (s.keyType == keyType)
                s.planStock = QString::number(n);
        } catch (const std::exception &error) {
            Log::write(kNodeLogTag + QStringLiteral("stock Error = ") + errorText(error));
            co_return; // the stock keeps its value
        }
    }
    update();
    async::startDetached(getNodePrice(flow), kNodeLogTag + QStringLiteral("key price"));
}

void NodeKeys::onTransferInit(Flow flow)
{
    State &s = m_state[int(flow)];
    // The renew dialog's purchase step shows the captcha of the last recomputation.
    if (flow == Flow::Renew)
        async::startDetached(m_node->getCaptcha(), kNodeLogTag + QStringLiteral("captcha"));
    applyAmounts(flow);
    const std::optional<BigInt> held = node_keys::unitsOf(nodeBalance(flow));
    s.nodeWalletFunded = s.amounts && held && *held >= s.amounts->required;
    // A balance not read yet is no balance of 0: nothing is offered on it.
    s.payWalletSufficient = s.amounts && s.payWalletBalance && s.amounts->transfer <= *s.payWalletBalance;
    update();
}

void NodeKeys::startPlanRefreshing(Flow flow)
{
    const int f = int(flow);
    delete m_timer[f];
    m_timer[f] = new QTimer(this);
    m_timer[f]->setInterval(m_refreshInterval);
    connect(m_timer[f], &QTimer::timeout, this, [this, flow] {
        async::startDetached(getNodePrice(flow), kNodeLogTag + QStringLiteral("key price"));
        async::startDetached(updateBalance(flow), kNodeLogTag + QStringLiteral("key balance"));
    });
    m_timer[f]->start();
}

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/NodeServiceWrites.h"
#include "app/modules/node/keys/NodeKeys.h"
#include "app/modules/node/rewards/NodeRewards.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimer>

#include <exception>

#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/Registry.h"
#include "core/storage/SignInTokens.h"
#include "core/storage/Storage.h"
#include "ui/toast/BrevaneToast.h"

NodeController::NodeController()
    : m_api(Registry::find<ApiService>(), signInRefusal()), m_rewards(new NodeRewards(this)), m_keys(new NodeKeys(this)),
      m_heldWrites(new node_writes::HeldServiceWrites(this)),
      m_nowMicros([] { return QDateTime::currentMSecsSinceEpoch() * 1000; })
{
    registerEntryActions();
}

NodeController::~NodeController() = default;

void NodeController::onReady()
{
    CustomController::onReady();
    async::startDetached(getInitData(), kNodeLogTag + QStringLiteral("init"));
    onRefreshWallet();
    if (!storageIsOpen())
        return;
    m_tokenListener = storage().listen(sign_in_tokens::kUserToken, this,
                                       [this](const QJsonValue &value) { onUserToken(value); });
    m_refreshTokenListener = storage().listen(sign_in_tokens::kRefreshToken, this, [this](const QJsonValue &) { update(); });
}

void NodeController::onClose()
{
    if (m_walletRefreshTimer) {
        m_walletRefreshTimer->stop();
        delete m_walletRefreshTimer;
        m_walletRefreshTimer = nullptr;
    }
    m_keys->stop();
    m_tokenListener.reset();
    m_refreshTokenListener.reset();
    CustomController::onClose();
}

QCoro::Task<void> NodeController::getInitData()
{
    auto alive = guard();
    m_isLoading = true;
    update();
    try {
        // The stored token first: a plain one an earlier version kept is
        // sealed now, whatever the network does (and the listener then finds
        // the token it already has, so nothing loads twice).
        const QString token = co_await sign_in_tokens::userToken();
        if (!alive)
            co_return;
        m_userToken = token;
        update();
        const QString sealError = co_await sign_in_tokens::sealPlain();
        if (!alive)
            co_return;
        if (!sealError.isEmpty())
            Log::write(kNodeLogTag + QStringLiteral("the sign-in token is not sealed: ") + sealError);

        // (No co_await inside a conditional expression: GCC 12 miscompiles it.)
        QList<Chain> chains;
        if (dbController())
            chains = co_await dbController()->getAllChain();
        if (!alive)
            co_return;
        if (chains.isEmpty())
            throw std::runtime_error("no network is set up");
        m_chain = chains.first();
        const eth::JsonRpcClient client{QUrl(m_chain->primaryRPCUrl)};
        const QString method = QStringLiteral("eth_chainId");
        const BigInt chainId = co_await client.callQuantity(method, QJsonArray());
        if (!alive)
            co_return;
        m_nodeService = std::make_unique<NodeService>(client);
        m_swapService = std::make_unique<SwapService>(client, chainId);

        // Each only while still signed in: the service may have ended the
        // sign-in meanwhile.
        if (isSignedIn()) {
            co_await getNodeWallets();
            if (!alive)
                co_return;
        }
        if (isSignedIn()) {
            co_await m_rewards->getAllReferList(false);
            if (!alive)
                co_return;
        }
        if (isSignedIn()) {
            co_await m_rewards->getReferCode();
            if (!alive)
                co_return;
        }
    } catch (const std::exception &error) {
        // The screen still leaves its loading state; the user is told why it is empty.
        if (!alive)
            co_return;
        Log::write(kNodeLogTag + QStringLiteral("init failed: ") + errorText(error));
        BrevaneToast::showError(m_context, QStringLiteral("The network does not answer: ") + errorText(error));
    }
    m_isLoading = false;
    update();
}

void NodeController::onRefreshWallet()
{
    if (m_walletRefreshTimer)
        m_walletRefreshTimer->stop();
    else
        m_walletRefreshTimer = new QTimer(this);
    m_walletRefreshTimer->setInterval(m_refreshInterval);
    m_walletRefreshTimer->disconnect(this);
    connect(m_walletRefreshTimer, &QTimer::timeout, this,
            [this] { async::startDetached(refreshTick(), kNodeLogTag + QStringLiteral("refresh")); });
    m_walletRefreshTimer->start();
}

QCoro::Task<void> NodeController::refreshTick()
{
    auto alive = guard();
    m_rewards->recheckReferClaims();
    if (!m_userToken.isEmpty()) {
        co_await getNodeWallets();
        if (!alive)
            co_return;
    }
    update();
}

void NodeController::onUserToken(const QJsonValue &)
{
    async::startDetached(applyUserToken(++m_tokenGeneration), kNodeLogTag + QStringLiteral("token"));
}

QCoro::Task<void> NodeController::applyUserToken(quint64 generation)
{
    auto alive = guard();
    // The token as now stored, kept for the run once revealed (a sign-in
    // keeps it as it stores it): no key is derived again.
    const QString token = co_await sign_in_tokens::userToken();
    // A later write of the key has been seen meanwhile: its run decides.
    if (!alive || generation != m_tokenGeneration)
        co_return;
    // The same token stored again (sealed) is no new sign-in: nothing loads twice.
    if (!token.isEmpty() && token == m_userToken)
        co_return;
    m_userToken = token;
    if (!m_userToken.isEmpty())
        m_signInEnded = false;
    update();
    if (!m_userToken.isEmpty())
        startSignedInLoads();
}

void NodeController::startSignedInLoads()
{
    async::startDetached(getNodeWallets(), kNodeLogTag + QStringLiteral("wallets"));
    async::startDetached(m_rewards->getAllReferList(false), kNodeLogTag + QStringLiteral("refer list"));
    async::startDetached(m_rewards->getReferCode(), kNodeLogTag + QStringLiteral("refer code"));
}

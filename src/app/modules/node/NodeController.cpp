/*
 * Starts and stops the node screen's background work and turns changes of the stored sign-in token
 * into loads. onReady starts the first reads, the repeating refresh and two storage listeners, and
 * onClose ends the timer, the key work and the listeners. A token write goes through onUserToken
 * to applyUserToken, which starts the signed-in reads only for a new token that is not empty.
 */
#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/NodeServiceWrites.h"
#include "app/modules/node/keys/NodeKeys.h"
#include "app/modules/node/rewards/NodeRewards.h"

#include <QDateTime>
#include <QTimer>

#include "core/common/Async.h"
#include "core/common/Registry.h"
#include "core/storage/SignInTokens.h"
#include "core/storage/Storage.h"

// signInRefusal() runs here before the other members exist, so it may do no more than wrap this in
// a weak pointer. The clock gives microseconds but moves in steps of 1000.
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
    // Without open storage there is nothing to listen to; the first reads and the refresh timer
    // run all the same.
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

void NodeController::onRefreshWallet()
{
    if (m_walletRefreshTimer)
        m_walletRefreshTimer->stop();
    else
        m_walletRefreshTimer = new QTimer(this);
    m_walletRefreshTimer->setInterval(m_refreshInterval);
    // The timer is reused when this is called again. Without the disconnect each call would add a
    // connection, and one tick would start several refreshes.
    m_walletRefreshTimer->disconnect(this);
    connect(m_walletRefreshTimer, &QTimer::timeout, this,
            [this] { async::startDetached(refreshTick(), kNodeLogTag + QStringLiteral("refresh")); });
    m_walletRefreshTimer->start();
}

QCoro::Task<void> NodeController::refreshTick()
{
    auto alive = guard();
    // Done on every tick, signed in or not; the wallets are only read with a token.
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
    // Each write gets its own number: if run 5 is still reading when run 6 starts, run 5 finds 6
    // in m_tokenGeneration and stops.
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
    // An empty token is taken over too: the screen is redrawn, but nothing loads and m_signInEnded
    // keeps its value.
    m_userToken = token;
    if (!m_userToken.isEmpty())
        m_signInEnded = false;
    update();
    if (!m_userToken.isEmpty())
        startSignedInLoads();
}

void NodeController::startSignedInLoads()
{
    // signOut removes these same reads from m_unread, so a read added here belongs there too.
    const QList<OpeningRead> reads{OpeningRead::Wallets, OpeningRead::ReferReport, OpeningRead::ReferCode};
    async::startDetached(readOpening(reads), kNodeLogTag + QStringLiteral("signed-in reads"));
}

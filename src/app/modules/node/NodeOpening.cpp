// The screen's opening: the local start, then the reads from outside under
// one bound, each saying what it reads while it runs; what did not come is
// shown as not read, with a way to read it again.
#include <QJsonArray>

#include <exception>

#include "app/flows/ReadWait.h"
#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/eth/TxSender.h"
#include "core/storage/SignInTokens.h"
#include "store/DBController.h"

namespace {

using OpeningRead = NodeController::OpeningRead;

// What a read is, starting a sentence, and what the screen says while it runs.
QString whatOf(OpeningRead read)
{
    switch (read) {
    case OpeningRead::Network:
        return QStringLiteral("The network");
    case OpeningRead::Wallets:
        return QStringLiteral("Your node wallets");
    case OpeningRead::ReferReport:
        return QStringLiteral("Your refer report");
    case OpeningRead::ReferCode:
        return QStringLiteral("Your refer code");
    }
    return {};
}

QString noteOf(OpeningRead read)
{
    switch (read) {
    case OpeningRead::Network:
        return QStringLiteral("Reading the network.");
    case OpeningRead::Wallets:
        return QStringLiteral("Reading your node wallets.");
    case OpeningRead::ReferReport:
        return QStringLiteral("Reading your refer report.");
    case OpeningRead::ReferCode:
        return QStringLiteral("Reading your refer code.");
    }
    return {};
}

} // namespace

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
        if (!chains.isEmpty())
            m_chain = chains.first();
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        Log::write(kNodeLogTag + QStringLiteral("the local start failed: ") + errorText(error));
    }
    // The signed-in reads only while still signed in: the service may end
    // the sign-in meanwhile.
    const QList<OpeningRead> reads{OpeningRead::Network, OpeningRead::Wallets, OpeningRead::ReferReport,
                                   OpeningRead::ReferCode};
    co_await readOpening(reads);
    if (!alive)
        co_return;
    m_isLoading = false;
    update();
}

QCoro::Task<void> NodeController::readOpening(QList<OpeningRead> reads)
{
    auto alive = guard();
    const eth::Deadline by = std::chrono::steady_clock::now() + eth::TxSender::waitBound();
    ++m_openingRuns;
    for (const OpeningRead read : reads) {
        if (read != OpeningRead::Network && !isSignedIn()) {
            m_unread.remove(read); // nothing of it to read while signed out
            continue;
        }
        m_openingNote = noteOf(read);
        update();
        if (read == OpeningRead::Network)
            co_await readNetwork(by);
        else if (read == OpeningRead::Wallets)
            (void)co_await loadNodeWallets(by); // noted
        else if (read == OpeningRead::ReferReport)
            co_await m_rewards->getAllReferList(false, by);
        else
            co_await m_rewards->getReferCode(by);
        if (!alive)
            co_return;
    }
    if (--m_openingRuns == 0)
        m_openingNote.clear();
    update();
}

QCoro::Task<void> NodeController::readNetwork(eth::Deadline by)
{
    auto alive = guard();
    if (!m_chain) {
        noteRead(OpeningRead::Network, QStringLiteral("No network is set up"));
        co_return;
    }
    const QString rpcUrl = m_chain->primaryRPCUrl;
    QString why;
    try {
        const eth::JsonRpcClient client = eth::boundedClient(rpcUrl, by);
        const QString method = QStringLiteral("eth_chainId");
        const BigInt chainId = co_await client.callQuantity(method, QJsonArray());
        if (!alive)
            co_return;
        // Their own reads later are their own waits: the client without the
        // opening's bound. Made once: a read under way may hold them.
        const eth::JsonRpcClient node{QUrl(rpcUrl)};
        if (!m_nodeService)
            m_nodeService = std::make_unique<NodeService>(node);
        if (!m_swapService)
            m_swapService = std::make_unique<SwapService>(node, chainId);
    } catch (const std::exception &error) {
        why = eth::readFailureText(error);
    }
    if (!alive)
        co_return;
    if (!why.isEmpty())
        Log::write(kNodeLogTag + QStringLiteral("the network was not read: ") + why);
    noteRead(OpeningRead::Network, why);
}

void NodeController::noteRead(OpeningRead read, const QString &why)
{
    if (why.isEmpty())
        m_unread.remove(read);
    else
        m_unread.insert(read, why);
    update();
}

QString NodeController::openingProblem() const
{
    QStringList told;
    for (auto it = m_unread.cbegin(); it != m_unread.cend(); ++it)
        told.append(flows::ReadWait::failureText(whatOf(it.key()), it.value()));
    return told.join(u' ');
}

void NodeController::readAgain()
{
    if (m_openingRuns > 0 || m_unread.isEmpty())
        return;
    async::startDetached(readOpening(m_unread.keys()), kNodeLogTag + QStringLiteral("read again"));
}

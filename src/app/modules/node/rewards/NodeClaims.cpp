// The reward claim of the selected node wallet and its paged claim history.
// The claim is the node service's write: followed for the run, its success
// shown once its receipt is in (NodeServiceWrites.h).
#include <QJsonArray>
#include <QJsonObject>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/NodeServiceWrites.h"
#include "app/modules/node/ServiceWait.h"
#include "app/modules/node/rewards/ClaimRewardDialog.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "core/common/Async.h"
#include "core/common/Log.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/utils/CUtilWidgets.h"

// Claims the selected node wallet's rewards and feeds the paged list of its past payments. A claim
// goes from the password form through submitClaim to runServiceWrite, which closes the dialog and
// refreshes the history when the service accepts it. The history is kept in m_paging:
// claimPageWanted asks it which page is due, and a fetch notes the list's generation before
// waiting and hands it back with the rows. A refresh starts the list over, while a recheck reads
// the first page alone and puts new rows on top.
void NodeRewards::claimRewardDialog()
{
    if (m_claimDialog)
        return;
    m_claimDialog = open(new ClaimRewardDialog(m_node), [this] {
        m_claim = {};
        update();
    });
}

void NodeRewards::onClaimPassChange(const QString &text)
{
    m_claim.onPasswordChange(text);
    update();
}

QCoro::Task<void> NodeRewards::onClaimPassPaste()
{
    auto alive = m_node->guard();
    const QString text = co_await ui::CUtil::pasteValue();
    // Without an open dialog the pasted password is dropped, so it does not stay in a form that
    // was already reset.
    if (alive && m_claimDialog)
        onClaimPassChange(text);
}

void NodeRewards::submitClaim()
{
    // A claim of the node wallet followed now is not asked for again.
    if (!m_claim.valid || !claimHeldNote().isEmpty())
        return;
    async::startDetached(onClaimReward(m_claim.password), kNodeLogTag + QStringLiteral("claim reward"));
}

QCoro::Task<void> NodeRewards::onClaimReward(QString password)
{
    auto alive = m_node->guard();
    node_writes::ServiceWrite write;
    write.request = node_api::Request::ClaimNodeRewards;
    write.body = node_api::body(
        {{QStringLiteral("walletID"), selectedWalletId()}, {QStringLiteral("walletPass"), password}});
    write.what = QStringLiteral("reward claim");
    write.label = flows::WriteLabel{node_writes::kClaimKind, QStringLiteral("Reward claim")};
    const std::optional<node_writes::ServiceWriteEnd> end = co_await runServiceWrite(
        std::move(write), &NodeRewards::m_claimDialog, QStringLiteral("Claim Successful"));
    // An accepted claim has been shown by runServiceWrite already, so what is left here is a
    // refusal, whose message goes to the form.
    if (!alive || !end || end->result.status)
        co_return;
    m_claim.error = end->result.message;
    update();
}

QString NodeRewards::explorerBase() const
{
    const std::optional<Chain> &chain = m_node->chain();
    return m_node->CustomController::explorerBase(chain ? std::optional<QString>(chain->blockExplorerUrl) : std::nullopt);
}

void NodeRewards::refreshClaims()
{
    m_paging.refresh();
    update();
}

void NodeRewards::recheckClaims()
{
    // With no rows there is nothing to put new ones in front of, so the list is loaded from its
    // start instead.
    if (m_paging.rows().isEmpty()) {
        refreshClaims();
        return;
    }
    async::startDetached(recheckFirstPage(), kNodeLogTag + QStringLiteral("claim history"));
}

QCoro::Task<void> NodeRewards::recheckFirstPage()
{
    auto alive = m_node->guard();
    // Generation and wallet are both taken before the wait: if the list is restarted meanwhile,
    // prependNew can tell that these rows belong to the former one.
    const quint64 generation = m_paging.generation();
    const QString walletId = selectedWalletId();
    if (walletId.isEmpty())
        co_return;
    const ClaimPage page = co_await getAllClaimList(1, walletId);
    // A recheck that fails leaves the rows in sight as they are; the failure is logged but not
    // shown.
    if (alive && page.failure.isEmpty() && m_paging.prependNew(generation, page.rows))
        update();
}

void NodeRewards::claimPageWanted(bool atEnd)
{
    // pageToAsk decides whether a page is due at all, so the view may call this on every scroll
    // without counting requests itself.
    if (const std::optional<int> key = m_paging.pageToAsk(atEnd))
        async::startDetached(fetchAllClaim(*key), kNodeLogTag + QStringLiteral("claim history"));
}

QCoro::Task<void> NodeRewards::fetchAllClaim(int pageKey)
{
    auto alive = m_node->guard();
    const quint64 generation = m_paging.generation();
    const QString walletId = selectedWalletId();
    if (walletId.isEmpty()) {
        // Recorded as a failure of the list, so that it has a reason to show although no request
        // was sent.
        m_paging.fail(generation, QStringLiteral("No node wallet is selected"));
        update();
        co_return;
    }
    // Keys count from 0 and the service's pages from 1: key 0 asks for page 1, key 1 for page 2.
    const ClaimPage page = co_await getAllClaimList(pageKey + 1, walletId);
    if (!alive)
        co_return;
    // A page asked before a refresh is dropped by its generation.
    const bool taken = page.failure.isEmpty() ? m_paging.append(generation, pageKey, page.rows)
                                              : m_paging.fail(generation, page.failure);
    if (taken)
        update();
}

void NodeRewards::claimReadAgain()
{
    if (!m_paging.readAgain())
        return;
    claimPageWanted(true); // the same page, first or next
    update();
}

QCoro::Task<NodeRewards::ClaimPage> NodeRewards::getAllClaimList(int page, QString walletId)
{
    const QStringList args{QString::number(page), walletId};
    const Result result = co_await m_api.send(node_api::Request::Payments, args, QStringLiteral("{}"));
    ClaimPage out;
    // No answer (or an HTTP error) is not "no claims": the list says it
    // could not be read.
    out.failure = node_wait::failureOf(result);
    if (!out.failure.isEmpty()) {
        Log::write(kNodeLogTag + QStringLiteral("a claim history page was not read: ") + out.failure);
        co_return out;
    }
    // A refusal that failureOf does not count as a failure gives no rows and no reason, so
    // fetchAllClaim appends an empty page rather than failing the list.
    if (!result.status)
        co_return out;
    if (!result.data.isArray()) {
        Log::write(kNodeLogTag + QStringLiteral("the claim history page is not a list"));
        out.failure = QStringLiteral("The node service's answer is not a list");
        co_return out;
    }
    // Entries that are not objects are skipped, so a page can hold fewer rows than the service
    // sent.
    for (const QJsonValue &item : result.data.toArray())
        if (item.isObject())
            out.rows.append(item.toObject().toVariantMap());
    co_return out;
}

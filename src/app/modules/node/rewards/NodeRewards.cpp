// The own refer code, its activation, the referral question and the refer
// report; the pieces every rewards flow shares.
#include "app/modules/node/rewards/NodeRewards.h"

#include <QJsonObject>

#include <exception>
#include <tuple>
#include <utility>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/NodeServiceWrites.h"
#include "app/modules/node/ServiceWait.h"
#include "app/modules/node/rewards/ActivateReferDialog.h"
#include "app/modules/node/rewards/ReferralDialog.h"
#include "app/modules/node/wallets/NodeWalletRules.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/Registry.h"
#include "core/storage/Storage.h"
#include "store/api/JsonText.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"

namespace {

// Keeps the state of the user's refer code and refer report, and supplies the dialog and
// service-write steps that the other rewards flows use. Results land in members, and update()
// passes the change on through the controller. Work that waits takes the controller's guard first
// and checks it before touching a member again; the refer loads also compare the sign-in epoch, so
// one user's answer cannot land in another's session. The report's rows carry a revision that
// moves when they are replaced or cleared, while request numbers keep a slow older answer from
// replacing a newer one.
const QString kOwnReferCode = QStringLiteral("OWN_REFER_CODE");
const QString kInviteLink = QStringLiteral("INVITE_LINK");
const QString kReferActivated = QStringLiteral("REFER_ACTIVATED");

// The QPointer is null once the overlay is destroyed, so callers need not check whether the user
// closed the dialog first.
void closeEntry(const QPointer<ui::OverlayEntry> &entry)
{
    if (entry)
        entry->close();
}

} // namespace

// The controller becomes the QObject parent, which bounds this object's life by its own. m_now is
// the one clock for building the report's rows and for deciding when to build them again, so the
// two agree.
NodeRewards::NodeRewards(NodeController *node)
    : QObject(node), m_node(node), m_api(Registry::find<ApiService>(), node->signInRefusal()),
      m_now([] { return QDateTime::currentDateTime(); })
{
}

void NodeRewards::update()
{
    m_node->update();
}

QWidget *NodeRewards::context() const
{
    return m_node->context();
}

// When m_selected is set its answer is final, even if it is no wallet; the first wallet of the
// list stands in only when no selector was given.
std::optional<QVariantMap> NodeRewards::selectedNodeWallet() const
{
    if (m_selected)
        return m_selected();
    if (m_node->nodeWallets().isEmpty())
        return std::nullopt;
    return m_node->nodeWallets().first();
}

std::optional<QString> NodeRewards::selectedNodeAddress() const
{
    const std::optional<QVariantMap> wallet = selectedNodeWallet();
    return wallet ? node_wallets::addressOf(*wallet) : std::nullopt;
}

QString NodeRewards::withdrawHeldNote() const
{
    return m_node->heldWrites()->note(node_writes::kWithdrawKind, selectedNodeAddress());
}

// submitClaim reads an empty note as leave to send, so this text also decides whether a second
// claim for the same wallet can start.
QString NodeRewards::claimHeldNote() const
{
    return m_node->heldWrites()->note(node_writes::kClaimKind, selectedNodeAddress());
}

// Gives an empty string when no wallet is selected; the claim history's loads test for that before
// they send anything.
QString NodeRewards::selectedWalletId() const
{
    const auto wallet = selectedNodeWallet();
    return wallet ? node_rewards::textOf(*wallet, QStringLiteral("walletID")) : QString();
}

// Shows content as a dialog and arranges for onClosed to run when it closes. The result may be
// null, and then onClosed does not run. Callers keep the entry in a QPointer, which is also their
// mark that the dialog is open already.
ui::OverlayEntry *NodeRewards::open(QWidget *content, std::function<void()> onClosed)
{
    ui::OverlayEntry *entry = m_node->openDialog(content);
    // The controller closes its dialogs as it is destroyed: its state is gone by then.
    QPointer<NodeController> node(m_node);
    if (entry)
        connect(entry, &ui::OverlayEntry::closed, this, [node, onClosed = std::move(onClosed)] {
            if (node && !node->isClosed())
                onClosed();
        });
    update();
    return entry;
}

// Runs a write that the service puts on the chain and handles its success for the caller. The
// dialog comes as a pointer to member, so it is looked up when the answer arrives, not when the
// call starts. No value means that the controller is gone or the run gave no end; a refusal is
// returned for the caller to show in its own form.
QCoro::Task<std::optional<node_writes::ServiceWriteEnd>>
NodeRewards::runServiceWrite(node_writes::ServiceWrite write, QPointer<ui::OverlayEntry> NodeRewards::*dialog,
                             QString successTitle)
{
    auto alive = m_node->guard();
    // Fixed before the wait, so the write stays tied to the wallet it was started for even if
    // another one is selected meanwhile.
    write.nodeAddress = selectedNodeAddress().value_or(QString());
    // Answered: the dialog's work is done while the write is mined.
    std::optional<node_writes::ServiceWriteEnd> end = co_await node_writes::run(m_node, m_api, write, [this, dialog] {
        if (this->*dialog)
            (this->*dialog)->close();
    });
    if (!alive || !end)
        co_return std::nullopt;
    if (end->result.status) {
        if (this->*dialog)
            (this->*dialog)->close();
        // The status says that the service took the request, and succeeded() how the write ended.
        // The history and the wallets are read again in both cases.
        refreshClaims();
        if (end->succeeded())
            m_node->onTrxCompleteDialog(successTitle, end->result.data.toString(), {.blockExplorerUrl = explorerBase()});
        else
            node_writes::tellNotSucceeded(*end, write.label, context());
        async::startDetached(m_node->getNodeWallets(), kNodeLogTag + QStringLiteral("wallets"));
        update();
    }
    co_return end;
}

// ---- own refer code ----

// The refer loads belong to the sign-in they were asked in: an answer that
// comes after a sign-out is dropped.
bool NodeRewards::isCurrentSignIn(quint64 epoch) const
{
    return epoch == m_node->signInEpoch();
}

// Puts the refer code and the report back to the state before any load. The old nodes and rows are
// handed to another thread to be freed, because a large report would hold up the interface.
void NodeRewards::clearReferState()
{
    m_ownReferCode.clear();
    m_inviteLink.clear();
    m_showActivateReferCode = true;
    // A load dropped for its old sign-in returns before lowering its loading flag, so both flags
    // are lowered here.
    m_referCodeLoading = false;
    async::releaseOffThread(std::exchange(m_referNodes, {}));
    async::releaseOffThread(std::exchange(m_referRows, {}));
    // Moving the revision makes a recheck still on the worker drop its rows instead of putting
    // back the former user's report.
    ++m_referRevision;
    m_nextReferOpening.reset();
    m_referNodesLoading = false;
    update();
}

// Shows the stored code and link at once, then asks the service for them, and the chain whether
// the code is still unclaimed. The outcome is stored for the next start. The deadline, if given,
// bounds both the service request and the chain read.
QCoro::Task<void> NodeRewards::getReferCode(std::optional<eth::Deadline> by)
{
    auto alive = m_node->guard();
    const quint64 epoch = m_node->signInEpoch();
    m_referCodeLoading = true;
    update();
    if (storageIsOpen()) {
        m_ownReferCode = json_text::of(storage().read(kOwnReferCode));
        m_inviteLink = json_text::of(storage().read(kInviteLink));
        const QJsonValue activated = storage().read(kReferActivated);
        // A flag that is absent or not a boolean counts as true, which leads to asking the
        // service.
        m_showActivateReferCode = activated.isBool() ? activated.toBool() : true;
        // A key that is not stored means no code, whatever text was made of the value read for it.
        if (!storage().contains(kOwnReferCode))
            m_ownReferCode.clear();
        if (!storage().contains(kInviteLink))
            m_inviteLink.clear();
    }
    update();
    QString unread; // why the code did not come
    // Once the stored flag is false the code has been activated, and the stored texts stand
    // without a request.
    if (m_showActivateReferCode) {
        const NodeApi api = by ? m_api.until(*by) : m_api;
        const Result result = co_await api.send(node_api::Request::GetRefer);
        if (!alive || !isCurrentSignIn(epoch))
            co_return;
        // (A refusal in its envelope is the service's answer: no code to show.)
        unread = node_wait::failureOf(result);
        if (result.status && result.data.isObject()) {
            const QJsonObject data = result.data.toObject();
            m_ownReferCode = json_text::of(data.value(QLatin1String("referKey")));
            if (storageIsOpen())
                storage().write(kOwnReferCode, m_ownReferCode);
            // An answer without this field keeps the link read from storage.
            if (data.contains(QLatin1String("dynamicLink"))) {
                m_inviteLink = json_text::of(data.value(QLatin1String("dynamicLink")));
                if (storageIsOpen())
                    storage().write(kInviteLink, m_inviteLink);
            }
            update();
            try {
                const std::optional<Chain> &chain = m_node->chain();
                if (!chain)
                    throw std::runtime_error("no network is set up");
                const NodeService service{eth::boundedClient(chain->primaryRPCUrl, by)};
                const bool unclaimed = co_await service.showReferShare(m_ownReferCode);
                if (!alive || !isCurrentSignIn(epoch))
                    co_return;
                // True means that nobody has claimed the code on the chain yet, so its activation
                // is still offered.
                m_showActivateReferCode = unclaimed;
                if (storageIsOpen())
                    storage().write(kReferActivated, unclaimed);
            } catch (const std::exception &error) {
                // The stored flag stays; the load still ends.
                if (!alive || !isCurrentSignIn(epoch))
                    co_return;
                Log::write(kNodeLogTag + QStringLiteral("the refer code's owner was not read: ") + errorText(error));
            }
        }
    }
    m_referCodeLoading = false;
    // Also reached when nothing was asked because the stored flag is off; the reason is then
    // empty, as after a good read.
    m_node->noteRead(NodeController::OpeningRead::ReferCode, unread);
}

void NodeRewards::copyReferCode()
{
    if (m_ownReferCode.isEmpty())
        return;
    ui::CUtil::copyValue(m_ownReferCode);
    BrevaneToast::show(context(), QStringLiteral("Refer Code Copied"));
}

void NodeRewards::copyInviteLink()
{
    if (m_inviteLink.isEmpty())
        return;
    ui::CUtil::copyValue(m_inviteLink);
    BrevaneToast::show(context(), QStringLiteral("Invite Link Copied"));
}

// ---- activation of the own code ----

void NodeRewards::activateReferDialog(QVariantMap nodeWallet)
{
    if (m_activateReferDialog)
        return;
    m_activateReferWallet = nodeWallet;
    // Filled in before the dialog is built, so the form holds the user's own code from the start
    // and the code can still be changed.
    m_activateRefer.onCodeChange(m_ownReferCode);
    m_activateReferDialog = open(new ActivateReferDialog(m_node), [this] {
        m_activateRefer = {};
        m_activateReferWallet.clear();
        update();
    });
}

void NodeRewards::onActivateReferCodeChange(const QString &text)
{
    m_activateRefer.onCodeChange(text);
    update();
}

void NodeRewards::onActivateReferAddChange(const QString &text)
{
    m_activateRefer.onAddressChange(text);
    update();
}

void NodeRewards::onActivateReferPassChange(const QString &text)
{
    m_activateRefer.onPasswordChange(text);
    update();
}

QCoro::Task<void> NodeRewards::onPasteActivateReferAdd()
{
    auto alive = m_node->guard();
    const QString text = co_await ui::CUtil::pasteValue();
    if (alive)
        onActivateReferAddChange(text);
}

QCoro::Task<void> NodeRewards::onPasteActivateReferPass()
{
    auto alive = m_node->guard();
    const QString text = co_await ui::CUtil::pasteValue();
    if (alive)
        onActivateReferPassChange(text);
}

void NodeRewards::submitActivateRefer()
{
    if (!m_activateRefer.valid)
        return;
    // The three values are copied into the coroutine, because closing the dialog empties the form
    // before the answer may be in.
    async::startDetached(activateReferCode(m_activateRefer.code, m_activateRefer.address, m_activateRefer.password),
                         kNodeLogTag + QStringLiteral("activate refer code"));
}

QCoro::Task<void> NodeRewards::activateReferCode(QString code, QString address, QString password)
{
    auto alive = m_node->guard();
    const QString body = node_api::body(
        {{QStringLiteral("refCode"), code}, {QStringLiteral("address"), address}, {QStringLiteral("password"), password}});
    node_wait::Ask ask{node_api::Request::ActivateReferCode, body,
                       node_wait::writeLabel(QStringLiteral("Activating your refer code."),
                                             QStringLiteral("Your refer code could not be activated."))};
    const node_wait::Written activated = co_await node_wait::write(m_node, context(), m_api, std::move(ask));
    if (!alive || !activated.answer)
        co_return; // told
    const Result &result = *activated.answer;
    if (result.status) {
        // Taken from the submitted code, not from the one loaded earlier, because the user may
        // have edited it in the form.
        m_ownReferCode = code;
        m_showActivateReferCode = false;
        BrevaneToast::show(context(), QStringLiteral("Activate successful"));
        closeEntry(m_activateReferDialog);
    } else if (m_activateReferDialog) {
        m_activateRefer.error = result.message;
    } else {
        BrevaneToast::showError(context(), result.message);
    }
    update();
}

// ---- the referral question ----

void NodeRewards::referralDialog(std::function<void()> goOn)
{
    if (m_referralDialog)
        return;
    // Kept apart from the form: closing the dialog clears m_referral, but withoutReferral and
    // setReferCode still need the continuation.
    m_referralGoOn = std::move(goOn);
    m_referralDialog = open(new ReferralDialog(m_node), [this] {
        clearReferral();
        update();
    });
}

void NodeRewards::clearReferral()
{
    m_referral = {};
}

void NodeRewards::onReferralChange(const QString &text)
{
    m_referral.onChange(text);
    update();
}

QCoro::Task<void> NodeRewards::onReferralPaste()
{
    auto alive = m_node->guard();
    const QString text = co_await ui::CUtil::pasteValue();
    if (alive)
        onReferralChange(text);
}

// Goes on with the purchase without sending a code. The activation check comes next, and it runs
// the continuation once the wallet is activated.
void NodeRewards::withoutReferral()
{
    const auto goOn = m_referralGoOn;
    closeEntry(m_referralDialog);
    async::startDetached(checkWalletIsActivate(goOn), kNodeLogTag + QStringLiteral("activation check"));
}

QCoro::Task<void> NodeRewards::setReferCode(QString code)
{
    auto alive = m_node->guard();
    const QString body = node_api::body({{QStringLiteral("referCode"), code}});
    node_wait::Ask ask{node_api::Request::SetRefer, body,
                       node_wait::writeLabel(QStringLiteral("Applying the referral code."),
                                             QStringLiteral("The referral code could not be applied."))};
    const node_wait::Written applied = co_await node_wait::write(m_node, context(), m_api, std::move(ask));
    if (!alive || !applied.answer)
        co_return; // told
    const Result &result = *applied.answer;
    if (result.status) {
        // Copied before the dialog closes, so the step after it does not depend on what the
        // closing handler leaves in the members.
        const auto goOn = m_referralGoOn;
        closeEntry(m_referralDialog);
        if (applied.left) // told; the purchase goes on when asked again
            BrevaneToast::show(context(), QStringLiteral("The referral code is applied."));
        else
            async::startDetached(checkWalletIsActivate(goOn), kNodeLogTag + QStringLiteral("activation check"));
    } else if (m_referralDialog) {
        // The dialog stays open on a refusal, so the user can correct the code and send it again.
        m_referral.error = result.message;
    } else {
        BrevaneToast::showError(context(), result.message);
    }
    update();
}

// ---- refer report ----

QCoro::Task<void> NodeRewards::getAllReferList(bool silent, std::optional<eth::Deadline> by)
{
    auto alive = m_node->guard();
    const quint64 epoch = m_node->signInEpoch();
    // Requests are numbered because their answers can come out of order. If 4 and 5 are under way
    // and 5 is taken first, m_referApplied becomes 5; answer 4 then fails the test 4 > 5 and is
    // freed.
    const quint64 asked = ++m_referAsked;
    // A silent load leaves the loading flag alone, so the rows in sight stay there while the new
    // report is fetched.
    if (!silent) {
        m_referNodesLoading = true;
        update();
    }
    const NodeApi api = by ? m_api.until(*by) : m_api;
    Result result = co_await api.send(node_api::Request::ReferNodes);
    if (!alive || !isCurrentSignIn(epoch))
        co_return;
    std::optional<node_rewards::ReferReport> report;
    bool sameRows = false;
    // Names the rows that the worker compares with. If they are replaced during the comparison,
    // its verdict no longer counts and takeReferReport sees that by this number.
    const quint64 revision = m_referRevision;
    if (result.status) {
        // A report of thousands of nodes is read, sorted, made into rows and
        // compared with the rows shown on a worker (and its answer freed there).
        auto work = [data = std::exchange(result.data, {}), now = m_now(), shown = m_referRows] {
            std::optional<node_rewards::ReferReport> out = node_rewards::referReport(data, now);
            const bool same = out && out->rows == shown;
            return std::make_pair(std::move(out), same);
        };
        std::tie(report, sameRows) = co_await async::offThread(std::move(work));
        if (!alive || !isCurrentSignIn(epoch))
            co_return;
    }
    // Lowered before the answer is judged, so a failed or refused read ends the loading state too.
    if (!silent) {
        m_referNodesLoading = false;
        update();
    }
    if (!result.status) {
        // Shown as not read, never as an empty report.
        const QString failure = node_wait::failureOf(result);
        // A refusal in the service's envelope leaves failureOf empty, and then the service's own
        // message is the reason.
        m_node->noteRead(NodeController::OpeningRead::ReferReport, failure.isEmpty() ? result.message : failure);
        co_return;
    }
    m_node->noteRead(NodeController::OpeningRead::ReferReport,
                     report ? QString() : QStringLiteral("The node service's answer holds no report"));
    // An answer older than the last one taken is dropped.
    if (report && asked > m_referApplied) {
        m_referApplied = asked;
        takeReferReport(std::move(*report), sameRows, revision);
    } else {
        async::releaseOffThread(std::move(report));
    }
    update();
}

// Takes over a finished report. The nodes and the next opening time are replaced in any case, the
// rows only when they differ or the comparison is out of date. With the revision at 7 before and
// after the comparison and equal rows it stays 7; otherwise the new rows go in and it becomes 8,
// which tells the view to merge again.
void NodeRewards::takeReferReport(node_rewards::ReferReport report, bool sameRows, quint64 revision)
{
    async::releaseOffThread(std::exchange(m_referNodes, std::move(report.nodes)));
    m_nextReferOpening = report.nextOpening;
    if (sameRows && revision == m_referRevision) {
        async::releaseOffThread(std::move(report.rows));
        return;
    }
    async::releaseOffThread(std::exchange(m_referRows, std::move(report.rows)));
    ++m_referRevision;
}

// Starts a rebuild of the rows once the next claim opens, one at a time. With an opening at 12:00,
// a call at 11:59 returns and a call at 12:00 exactly goes on. Without a next opening there is
// nothing to wait for.
void NodeRewards::recheckReferClaims()
{
    if (m_referRecheck || !m_nextReferOpening || m_now() < *m_nextReferOpening)
        return;
    async::startDetached(reopenReferRows(), kNodeLogTag + QStringLiteral("refer claims"));
}

// Makes the rows again from the nodes already held, at the present time and without asking the
// service. A claim can open just because time has passed.
QCoro::Task<void> NodeRewards::reopenReferRows()
{
    auto alive = m_node->guard();
    m_referRecheck = true;
    // Both numbers are needed. A new report with equal rows moves m_referApplied but not the
    // revision, and a sign-out moves the revision but not m_referApplied.
    const quint64 applied = m_referApplied;
    const quint64 revision = m_referRevision;
    // The worker gets its own copies, since the members may be replaced on the interface thread
    // while it runs.
    auto work = [nodes = m_referNodes, now = m_now(), shown = m_referRows] {
        node_rewards::ReferReport report = node_rewards::referReportAt(nodes, now);
        const bool same = report.rows == shown;
        return std::make_pair(std::move(report), same);
    };
    auto [report, sameRows] = co_await async::offThread(std::move(work));
    if (!alive)
        co_return;
    // Lowered before the check for a newer report, because a result that is dropped must not block
    // later rechecks.
    m_referRecheck = false;
    // Another report came meanwhile: it has its own rows.
    if (applied != m_referApplied || revision != m_referRevision) {
        async::releaseOffThread(std::move(report));
        co_return;
    }
    takeReferReport(std::move(report), sameRows, revision);
    update();
}

// Claims the referral reward for one node of the report. The row is not marked as claimed here;
// its new state comes with the silent reload, which is started after a refusal as well.
QCoro::Task<void> NodeRewards::onClaimRefer(QString nodeId)
{
    auto alive = m_node->guard();
    const QString body = node_api::body({{QStringLiteral("nodeID"), nodeId}});
    node_wait::Ask ask{node_api::Request::ClaimReferEarn, body,
                       node_wait::writeLabel(QStringLiteral("Claiming the referral reward."),
                                             QStringLiteral("The referral reward could not be claimed."))};
    const node_wait::Written claimed = co_await node_wait::write(m_node, context(), m_api, std::move(ask));
    if (!alive)
        co_return;
    // The report as the service has it now, whatever came of the claim.
    async::startDetached(getAllReferList(true), kNodeLogTag + QStringLiteral("refer list"));
    // No answer means that the wait has already told the user, so a second message is left out.
    if (!claimed.answer)
        co_return; // told
    if (claimed.answer->status)
        BrevaneToast::show(context(), QStringLiteral("Refer claim successful"));
    else
        BrevaneToast::showError(context(), claimed.answer->message);
}

/*
 * Takes a write asked of the node service from the request to its receipt, and words what a form
 * shows meanwhile. While the request runs it is counted in AskedWrites; an answer carrying a
 * transaction hash is handed to flows::followWrite, which no longer depends on the screen.
 * HeldServiceWrites reads both registries for one kind and address, and redraws the controller
 * when either changes.
 */
#include "app/modules/node/NodeServiceWrites.h"

#include "app/flows/FollowedWait.h"
#include "app/flows/HeldForm.h"
#include "app/flows/WriteWait.h"
#include "app/modules/node/NodeController.h"
#include "app/modules/node/ServiceWait.h"
#include "core/utils/Web3Utils.h"
#include "ui/toast/BrevaneToast.h"

namespace node_writes {

namespace {
bool isNodeKind(const QString &kind)
{
    return kind == kClaimKind || kind == kWithdrawKind || kind == kKeyKind;
}
} // namespace

// Returns nothing when the controller is gone or the wait was left, so the caller then has no form
// to update. Otherwise the end has either no receipt wait behind it (no hash, or no chain) or what
// that wait gave.
QCoro::Task<std::optional<ServiceWriteEnd>> run(QPointer<NodeController> node, NodeApi api, ServiceWrite write,
                                                std::function<void()> onAnswered)
{
    if (!node)
        co_return std::nullopt;
    // Copied before the first wait, since the controller may be gone when the answer comes.
    const std::optional<Chain> chain = node->chain();
    QPointer<QWidget> context = node->context();
    node_wait::Ask ask{write.request, write.body,
                       node_wait::writeLabel(QStringLiteral("Asking the node service for the %1.").arg(write.what),
                                             QStringLiteral("The %1 could not be asked for.").arg(write.what))};
    const QString address = write.nodeAddress.toLower();
    AskedWrites::instance().begin(write.label.kind, address);
    const node_wait::Written asked = co_await node_wait::write(node.data(), context, api, std::move(ask));
    AskedWrites::instance().end(write.label.kind, address);
    ServiceWriteEnd end;
    end.answered = asked.answer.has_value();
    if (asked.answer) {
        end.result = *asked.answer;
    } else {
        // A missing answer becomes a failed result with the reason as its message; `answered`
        // still tells it from a refusal by the service.
        end.result = Result::serverError();
        end.result.message = asked.failure;
    }
    const QString data = end.result.data.isString() ? end.result.data.toString() : QString();
    if (end.result.status && isTransactionHash(data))
        end.hash = data;
    // Followed whatever becomes of the screen or its wait: its end is told.
    if (!end.hash.isEmpty() && chain)
        flows::followWrite(write.label, write.nodeAddress, *chain, end.hash);
    // With the screen gone only a refusal is told here; a write with a hash is told by its follow.
    if (!node) {
        if (end.answered && !end.result.status)
            BrevaneToast::showError(context, flows::notSentText(write.label, end.result.message));
        co_return std::nullopt;
    }
    if (end.hash.isEmpty() || !chain)
        co_return end;
    // Runs before the check for a left wait, so it is called even when the user left, but only
    // once a hash and a chain are there.
    if (onAnswered)
        onAnswered();
    if (asked.left)
        co_return std::nullopt;
    // Goes with the screen's controller (its dialog too).
    QPointer<flows::WriteWait> wait = new flows::WriteWait(write.what, node.data());
    wait->sent(end.hash, false);
    end.receipt = co_await flows::awaitFollowed(end.hash, node.data(), chain->primaryRPCUrl);
    if (!node)
        co_return std::nullopt;
    // The pointer is null if the wait was already destroyed, and deleting null does nothing.
    delete wait.data();
    co_return end;
}

void tellNotSucceeded(const ServiceWriteEnd &end, const flows::WriteLabel &label, QPointer<QWidget> context)
{
    if (end.receipt && !end.succeeded())
        flows::tellWriteEnd(label, end.hash, end.receipt->outcome, context);
}

AskedWrites &AskedWrites::instance()
{
    static AskedWrites *asked = new AskedWrites; // lives for the run, as the requests
    return *asked;
}

namespace {
QString askedKey(const QString &kind, const QString &address)
{
    // Lower case makes one key of an address however it is written: "0xAB" and "0xab" count
    // together.
    return kind + u' ' + address.toLower();
}
} // namespace

bool AskedWrites::isAsked(const QString &kind, const QString &address) const
{
    return m_asked.value(askedKey(kind, address)) > 0;
}

void AskedWrites::begin(const QString &kind, const QString &address)
{
    ++m_asked[askedKey(kind, address)];
    emit changed();
}

void AskedWrites::end(const QString &kind, const QString &address)
{
    const QString key = askedKey(kind, address);
    // A count, not a flag: with two equal requests running, the first end leaves 1 and the key
    // stays asked; the second reaches 0 and removes it.
    if (--m_asked[key] <= 0)
        m_asked.remove(key);
    emit changed();
}

QString AskedWrites::note()
{
    return QStringLiteral("This was asked of the node service: waiting for its answer.");
}

HeldServiceWrites::HeldServiceWrites(NodeController *node) : QObject(node), m_node(node)
{
    connect(&flows::FollowedWrites::instance(), &flows::FollowedWrites::changed, this, &HeldServiceWrites::refresh);
    // A redraw is enough here because note() asks AskedWrites afresh; followed writes also need
    // their watches rebuilt.
    connect(&AskedWrites::instance(), &AskedWrites::changed, m_node, &NodeController::update);
    // Picks up writes already being followed before this controller existed.
    refresh();
}

std::optional<flows::HeldWrite> HeldServiceWrites::heldBy(const QString &kind, const std::optional<QString> &address) const
{
    if (!address || !m_node->chain())
        return std::nullopt;
    return flows::FollowedWrites::instance().heldBy(kind, *address, {m_node->chain()->chainId});
}

QString HeldServiceWrites::note(const QString &kind, const std::optional<QString> &address) const
{
    const std::optional<flows::HeldWrite> held = heldBy(kind, address);
    // A followed write comes first, then a request still unanswered; an empty note means neither
    // holds the form.
    if (!held)
        return address && AskedWrites::instance().isAsked(kind, *address) ? AskedWrites::note() : QString();
    return flows::heldNotice(*held, m_words.value(held->hash));
}

void HeldServiceWrites::refresh()
{
    // A watch on each followed write of the service: its last word, and its
    // follow read at the poller's pace while the screen shows it.
    QHash<QString, QPointer<flows::FollowedWait>> kept;
    for (const flows::HeldWrite &write : flows::FollowedWrites::instance().all()) {
        if (!isNodeKind(write.label.kind))
            continue;
        // Taking the watch out leaves only ended writes in m_words. With watches A and B and
        // followed writes B and C, B is kept, C is made and A is deleted below.
        QPointer<flows::FollowedWait> word = m_words.take(write.hash);
        if (!word) {
            word = new flows::FollowedWait(write.hash, this);
            connect(word, &flows::FollowedWait::changed, m_node, &NodeController::update);
        }
        kept.insert(write.hash, word);
    }
    for (const QPointer<flows::FollowedWait> &gone : std::as_const(m_words))
        delete gone.data();
    m_words = std::move(kept);
    m_node->update();
}

} // namespace node_writes

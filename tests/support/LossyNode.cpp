/*
 * Each request to the fake HTTP server runs through the coroutine forward(), which answers from
 * the scripted state or relays the call to the real chain and may then spoil the answer. Its
 * checks run in a fixed order and the first that answers wins: the refused connection, the count
 * scripts, the held send, the lookups, then the losses that keep a transaction from the chain. The
 * LossyNode methods set or read the shared State or go through the recorded requests, so a script
 * change also reaches a request still in progress at its next check. The two guards at the end
 * change a default of the wallet code and put it back when they go.
 */
#include "support/LossyNode.h"

#include <QCoroTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include "core/common/Completion.h"
#include "core/crypto/Digest.h"
#include "core/eth/Hex.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/LegacyTransaction.h"
#include "core/eth/Resend.h"
#include "support/ChainRelay.h"

namespace testing_support {

// Outlives the LossyNode while an answer is suspended, because each forward() call owns a share of
// it. The scripts are independent of one another: changing the loss leaves the hash sets and the
// count scripts as they were.
struct LossyNode::State
{
    QString target;
    Loss loss = Loss::None;
    QStringList sent;
    // answered, not passed on (lower case): whether its re-sends are taken
    QHash<QString, bool> dropped;
    int refusedResends = 0;
    bool refusalsOutlastTheLoss = false; // keepRefusingDropped
    // An entry is used up by one lookup, unlike those in `withheld`, which last until the chain
    // takes the transaction.
    QSet<QString> unseen;                // hashes whose next lookup finds nothing
    QSet<QString> withheld;              // answered, not passed on (yet): no lookup finds them
    QSet<QString> lagging;               // hashes whose next receipt read finds nothing
    QHash<QString, QJsonObject> kept;    // Kept: the transactions this node holds, by hash
    bool refusedOnce = false;            // ConnectionRefusedOnce: served from the next other call
    bool countLags = false;              // counts as of the block before the latest
    QString countLie;                    // the next count's answer, once
    QString latestCount;                 // every "latest" count's answer while set
    bool holdNext = false;               // the next send is held, then refused
    std::optional<async::Completion<bool>> held;
};

namespace {
QJsonObject errorObject(int code, const QString &message)
{
    return QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
}

// Waits until the chain has a receipt for `hash`, mining a block when none
// comes at once (a test may hold the chain's miner).
QCoro::Task<void> untilMined(eth::JsonRpcClient chain, QString hash)
{
    // There is no limit on the rounds: the loop ends only when the chain returns a receipt. A
    // block is mined in the first round alone, so a held miner is helped along by one block and
    // not by one every 20 ms.
    for (int round = 0;; ++round) {
        const QJsonArray params{hash}; // (named first: gcc 12 cannot build a braced list inside co_await)
        const QJsonValue receipt = co_await chain.call(QStringLiteral("eth_getTransactionReceipt"), params);
        if (receipt.isObject())
            co_return;
        if (round == 0)
            (void)co_await chain.call(QStringLiteral("evm_mine")); // its answer tells nothing
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
}

// A transaction's hash is the Keccak-256 of its signed bytes, so it can be named without asking
// the chain. The result serves as a key that lookups compare with a lower-cased hash, so toHex()
// has to yield lower case.
QString ownHashOf(const QJsonObject &call)
{
    const QString raw = call.value(QStringLiteral("params")).toArray().at(0).toString();
    return eth::toHex(crypto::keccak256(eth::fromHex(raw)));
}

// A pending transaction as a node describes the raw one it holds.
QJsonObject pendingDescription(const QJsonObject &call)
{
    const QByteArray raw = eth::fromHex(call.value(QStringLiteral("params")).toArray().at(0).toString());
    // The raw bytes hold no sender address; it has to be recovered from the signature. Only the
    // legacy transaction format is decoded here.
    const eth::DecodedLegacyTransaction tx = eth::decodeLegacyTransaction(raw);
    // A null "to" describes a contract creation, and the null block fields mark the transaction as
    // pending.
    return QJsonObject{{QStringLiteral("hash"), eth::toHex(crypto::keccak256(raw))},
                       {QStringLiteral("from"), tx.sender.toHex()},
                       {QStringLiteral("to"), tx.tx.to ? QJsonValue(tx.tx.to->toHex()) : QJsonValue()},
                       {QStringLiteral("nonce"), eth::toQuantity(tx.tx.nonce)},
                       {QStringLiteral("gasPrice"), eth::toQuantity(tx.tx.gasPrice)},
                       {QStringLiteral("gas"), eth::toQuantity(tx.tx.gasLimit)},
                       {QStringLiteral("value"), eth::toQuantity(tx.tx.value)},
                       {QStringLiteral("input"), eth::toHex(tx.tx.data)},
                       {QStringLiteral("v"), eth::toQuantity(tx.v)},
                       {QStringLiteral("r"), eth::toQuantity(eth::fromBigEndian(tx.signature.r))},
                       {QStringLiteral("s"), eth::toQuantity(eth::fromBigEndian(tx.signature.s))},
                       {QStringLiteral("blockNumber"), QJsonValue()},
                       {QStringLiteral("blockHash"), QJsonValue()}};
}

// Both parameters are taken by value because the coroutine can be suspended long after its caller
// has returned; references would dangle.
QCoro::Task<HttpFake::Reply> forward(std::shared_ptr<LossyNode::State> state, HttpFake::Request request)
{
    const QJsonObject call = QJsonDocument::fromJson(request.body).object();
    const QString method = call.value(QStringLiteral("method")).toString();
    const bool send = method == QLatin1String("eth_sendRawTransaction");
    // The request's id is echoed, since a JSON-RPC client uses it to match an answer to its call.
    QJsonObject answer{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("id"), call.value(QStringLiteral("id"))}};
    // Every send is hung up on until some other call arrives after the first of them. So send,
    // send, receipt read gives two dropped connections, then a read that is served and ends the
    // loss; the next send reaches the chain. Reads before the first send are served without ending
    // it.
    if (state->loss == LossyNode::Loss::ConnectionRefusedOnce) {
        if (send) {
            state->refusedOnce = true;
            co_return HttpFake::Reply::hungUp();
        }
        if (!send && state->refusedOnce)
            state->loss = LossyNode::Loss::None; // the wallet has moved on: served from now
    }
    // Comes before the other count scripts and is emptied as it is used. With a lie of "0x5" and a
    // latest count of "0x7", the first count read gets 0x5 and the next one at "latest" gets 0x7.
    if (method == QLatin1String("eth_getTransactionCount") && !state->countLie.isEmpty()) {
        answer.insert(QStringLiteral("result"), std::exchange(state->countLie, QString()));
        co_return HttpFake::Reply::json(answer);
    }
    // Only reads at "latest" are answered here; one at "pending" goes on to the lagging count or
    // to the chain.
    if (method == QLatin1String("eth_getTransactionCount") && !state->latestCount.isEmpty()
        && call.value(QStringLiteral("params")).toArray().at(1).toString() == QLatin1String("latest")) {
        answer.insert(QStringLiteral("result"), state->latestCount);
        co_return HttpFake::Reply::json(answer);
    }
    if (method == QLatin1String("eth_getTransactionCount") && state->countLags) {
        const QJsonObject latest = co_await relayCall(
            state->target, QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                       {QStringLiteral("id"), 1},
                                       {QStringLiteral("method"), QStringLiteral("eth_blockNumber")},
                                       {QStringLiteral("params"), QJsonArray{}}});
        // The count is asked again at an explicit block number in place of the caller's tag: with
        // the chain at block 12 the call names "0xb". Block 0 has none before it and stays 0.
        const BigInt block = eth::fromQuantity(latest.value(QStringLiteral("result")).toString());
        QJsonObject lagging = call;
        lagging.insert(QStringLiteral("params"), QJsonArray{call.value(QStringLiteral("params")).toArray().at(0),
                                                            eth::toQuantity(block > 0 ? BigInt(block - 1) : BigInt(0))});
        co_return HttpFake::Reply::json(co_await relayCall(state->target, lagging));
    }
    // The flag is cleared before the wait, so another send arriving meanwhile is not held but
    // treated by the current loss.
    if (send && state->holdNext) {
        state->holdNext = false;
        state->held.emplace();
        // refuseHeld() resolves the completion in the state and this copy wakes with it. The reset
        // comes only after waking, so holdsASend() stays true until the coroutine has resumed.
        const async::Completion<bool> released = *state->held;
        (void)co_await released.wait();
        state->held.reset();
        answer.insert(QStringLiteral("error"), errorObject(-32000, LossyNode::kUnderpriced));
        co_return HttpFake::Reply::json(answer);
    }
    // remove() is true only for a hash that was in the set and takes it out, so exactly one
    // receipt read gets the null that means "no receipt yet"; the next goes to the chain.
    if (method == QLatin1String("eth_getTransactionReceipt")
        && state->lagging.remove(call.value(QStringLiteral("params")).toArray().at(0).toString().toLower())) {
        answer.insert(QStringLiteral("result"), QJsonValue::Null);
        co_return HttpFake::Reply::json(answer);
    }
    if (method == QLatin1String("eth_getTransactionByHash")) {
        const QString asked = call.value(QStringLiteral("params")).toArray().at(0).toString().toLower();
        // Kept transactions are still found here after the loss has been changed, until
        // forgetKept() drops them.
        if (const auto kept = state->kept.constFind(asked); kept != state->kept.cend()) {
            answer.insert(QStringLiteral("result"), *kept);
            co_return HttpFake::Reply::json(answer);
        }
        // Ganache keeps a transaction that a revert to a snapshot took back in
        // its pool, pending for good: a later test that signs the same bytes
        // from the same snapshot, and whose transaction this node withheld,
        // would find it "held" by the node and never see it sent again.
        if (state->unseen.remove(asked) || state->withheld.contains(asked)) {
            // A hash in `unseen` is hidden from this lookup alone, while a withheld one stays
            // hidden until its transaction is relayed.
            answer.insert(QStringLiteral("result"), QJsonValue::Null);
            co_return HttpFake::Reply::json(answer);
        }
    }
    if (send && state->loss == LossyNode::Loss::Kept) {
        const QJsonObject pending = pendingDescription(call);
        state->kept.insert(pending.value(QStringLiteral("hash")).toString(), pending);
        answer.insert(QStringLiteral("result"), pending.value(QStringLiteral("hash")));
        co_return HttpFake::Reply::json(answer);
    }
    // The second condition catches only hashes already dropped, whatever the loss is now; a new
    // transaction goes on to the current loss.
    if (send
        && (state->loss == LossyNode::Loss::DroppedThenRefused
            || (state->refusalsOutlastTheLoss && state->dropped.contains(ownHashOf(call))))) {
        const QString hash = ownHashOf(call);
        // Three states per hash: absent, false and true. The first send stores false and looks
        // accepted, a second is refused and counted, and after takeResends() has set true a third
        // falls through to the relay, as do any later ones.
        if (!state->dropped.contains(hash)) {
            state->dropped.insert(hash, false);
            state->withheld.insert(hash);
            answer.insert(QStringLiteral("result"), hash);
            co_return HttpFake::Reply::json(answer);
        }
        if (!state->dropped.value(hash)) {
            ++state->refusedResends;
            answer.insert(QStringLiteral("error"), errorObject(-32000, LossyNode::kResendRefusal));
            co_return HttpFake::Reply::json(answer);
        }
        // Its refusals over: passed on like any other.
    }
    if (send && state->loss == LossyNode::Loss::Refusal) {
        answer.insert(QStringLiteral("error"), errorObject(-32000, LossyNode::kRefusal));
        co_return HttpFake::Reply::json(answer);
    }
    if (send && state->loss == LossyNode::Loss::Dropped) {
        // Hiding the hash keeps lookups in line with a node that has lost the transaction. A
        // re-send meets the same answer again, so the client sees no error.
        state->withheld.insert(ownHashOf(call));
        answer.insert(QStringLiteral("result"), ownHashOf(call));
        co_return HttpFake::Reply::json(answer);
    }
    QJsonObject relayed = co_await relayCall(state->target, call);
    // Reads, and sends the chain itself rejected, go back unchanged: the losses below apply only
    // to a transaction the chain accepted.
    if (!send || !relayed.contains(QStringLiteral("result")))
        co_return HttpFake::Reply::json(relayed);
    const QString hash = relayed.value(QStringLiteral("result")).toString();
    // Recorded before the answer is spoiled, so sent() names the transaction even when the client
    // hears nothing. A hash withheld earlier becomes visible to lookups from here on.
    state->sent << hash.toLower();
    state->withheld.remove(hash.toLower());
    // The loss is read after the relay, so one set while the chain was answering applies here;
    // that is how losses handled further up can still reach this switch. Without a default case, a
    // compiler can warn about a Loss value that is not handled.
    switch (state->loss) {
    case LossyNode::Loss::None:
    case LossyNode::Loss::Refusal:
    case LossyNode::Loss::Dropped:
    case LossyNode::Loss::ConnectionRefusedOnce:
    case LossyNode::Loss::DroppedThenRefused:
    case LossyNode::Loss::Kept:
        break;
    case LossyNode::Loss::TimedOutUnseen:
        // Must be in the set before the answer leaves, or the client's next lookup could already
        // find the transaction.
        state->unseen.insert(hash.toLower());
        answer.insert(QStringLiteral("error"), errorObject(-32603, QStringLiteral("upstream request timed out")));
        co_return HttpFake::Reply::json(answer);
    case LossyNode::Loss::BadGateway:
        co_return HttpFake::Reply::text("Bad Gateway", "text/plain", 502);
    case LossyNode::Loss::Silence:
        co_return HttpFake::Reply::silent();
    case LossyNode::Loss::ForeignHash:
        // Only the result is replaced; sent() keeps the real hash.
        relayed.insert(QStringLiteral("result"), LossyNode::kForeignHash);
        break;
    case LossyNode::Loss::AlreadyKnown:
        answer.insert(QStringLiteral("error"), errorObject(-32000, QStringLiteral("already known")));
        co_return HttpFake::Reply::json(answer);
    case LossyNode::Loss::GatewayTimeout:
        answer.insert(QStringLiteral("error"), errorObject(-32603, QStringLiteral("upstream request timed out")));
        co_return HttpFake::Reply::json(answer, 504);
    case LossyNode::Loss::NonceTooLowOnceMined:
    case LossyNode::Loss::NonceTooLowLagging:
        // The error is true only once the nonce is used up on the chain, so the answer waits for
        // the receipt. The client has its own time-out of 60 seconds, which ShortRpcTimeout does
        // not shorten.
        co_await untilMined(eth::JsonRpcClient(QUrl(state->target), std::chrono::seconds(60)), hash);
        if (state->loss == LossyNode::Loss::NonceTooLowLagging)
            state->lagging.insert(hash.toLower());
        answer.insert(QStringLiteral("error"), errorObject(-32000, QStringLiteral("nonce too low")));
        co_return HttpFake::Reply::json(answer);
    }
    co_return HttpFake::Reply::json(relayed);
}
} // namespace

LossyNode::LossyNode(QString target) : m_state(std::make_shared<State>())
{
    m_state->target = std::move(target);
    // The handler captures the state and not `this`, so an answer that resumes after the node is
    // gone still has valid data. It is a plain function that hands a copy to forward(), so the
    // coroutine does not depend on the lambda's captures.
    std::shared_ptr<State> state = m_state;
    m_http.routeUnmatchedAsync([state](HttpFake::Request request) { return forward(state, std::move(request)); });
}

void LossyNode::setLoss(Loss loss)
{
    m_state->loss = loss;
}

QStringList LossyNode::sent() const
{
    return m_state->sent;
}

// Counts from the recorded requests and not from sent(), so sends that never reached the chain are
// included. The hash is computed only for sends, as other methods do not carry a raw transaction
// as their first parameter.
int LossyNode::sendsOf(const QString &hash) const
{
    int sends = 0;
    for (const HttpFake::Request &request : m_http.requests()) {
        const QJsonObject call = QJsonDocument::fromJson(request.body).object();
        if (call.value(QStringLiteral("method")).toString() == QLatin1String("eth_sendRawTransaction"))
            sends += ownHashOf(call).compare(hash, Qt::CaseInsensitive) == 0 ? 1 : 0;
    }
    return sends;
}

void LossyNode::takeResends()
{
    // Only hashes dropped by now are changed; one dropped later starts at false again.
    for (bool &taken : m_state->dropped)
        taken = true;
}

// Nothing switches this off again; takeResends() lifts the refusal for each hash dropped up to
// then.
void LossyNode::keepRefusingDropped()
{
    m_state->refusalsOutlastTheLoss = true;
}

int LossyNode::refusedResends() const
{
    return m_state->refusedResends;
}

// Lookups of these hashes go on to the chain afterwards, which does not have them unless they were
// sent again under another loss.
void LossyNode::forgetKept()
{
    m_state->kept.clear();
}

// Stays on for the rest of the node's life, though the two scripted counts still come before it.
void LossyNode::lagCountByABlock()
{
    m_state->countLags = true;
}

void LossyNode::lieAboutCountOnce(QString count)
{
    m_state->countLie = std::move(count);
}

void LossyNode::setLatestCount(QString count)
{
    m_state->latestCount = std::move(count);
}

void LossyNode::holdNextSend()
{
    m_state->holdNext = true;
}

bool LossyNode::holdsASend() const
{
    return m_state->held.has_value();
}

// Does nothing while no send is held. holdNextSend() only arms the hold, so a test has to see
// holdsASend() turn true before calling this.
void LossyNode::refuseHeld()
{
    if (m_state->held)
        m_state->held->resolve(true);
}

// Counts requests, not occurrences, so two mentions in one body add 1. An address inside a raw
// transaction has no "0x" before it and is matched only by its bare digits.
int LossyNode::callsMentioning(const QString &text) const
{
    int calls = 0;
    for (const HttpFake::Request &request : m_http.requests())
        calls += QString::fromUtf8(request.body).contains(text, Qt::CaseInsensitive) ? 1 : 0;
    return calls;
}

// The previous value is saved in the initialiser, before the body overwrites it. Nested guards
// therefore restore correctly when they end in reverse order.
ShortRpcTimeout::ShortRpcTimeout(std::chrono::milliseconds timeout) : m_usual(eth::JsonRpcClient::defaultTimeout())
{
    eth::JsonRpcClient::setDefaultTimeout(timeout);
}

ShortRpcTimeout::~ShortRpcTimeout()
{
    eth::JsonRpcClient::setDefaultTimeout(m_usual);
}

// resendGap() gives a reference to the setting itself, so assigning to the call's result changes
// it for the code that reads it.
ShortResendGap::ShortResendGap(std::chrono::milliseconds gap) : m_usual(eth::resendGap())
{
    eth::resendGap() = gap;
}

ShortResendGap::~ShortResendGap()
{
    eth::resendGap() = m_usual;
}

const char *lossName(LossyNode::Loss loss)
{
    switch (loss) {
    case LossyNode::Loss::None:
        return "answered";
    case LossyNode::Loss::BadGateway:
        return "HTTP 502";
    case LossyNode::Loss::Silence:
        return "no answer";
    case LossyNode::Loss::ForeignHash:
        return "another hash";
    case LossyNode::Loss::Refusal:
        return "refused";
    case LossyNode::Loss::AlreadyKnown:
        return "already known";
    case LossyNode::Loss::GatewayTimeout:
        return "HTTP 504 with an error object";
    case LossyNode::Loss::NonceTooLowOnceMined:
        return "nonce too low once mined";
    case LossyNode::Loss::Dropped:
        return "dropped";
    case LossyNode::Loss::TimedOutUnseen:
        return "(g) timed out, not yet seen";
    case LossyNode::Loss::ConnectionRefusedOnce:
        return "(h) connection refused once";
    case LossyNode::Loss::DroppedThenRefused:
        return "(i) dropped, then refused a while";
    case LossyNode::Loss::NonceTooLowLagging:
        return "(l) nonce too low, receipts one read behind";
    case LossyNode::Loss::Kept:
        return "kept in its own pool";
    }
    // Reached only by a value outside the enumeration. With no default case above, a compiler can
    // point out a new Loss that has no name yet.
    return "";
}

} // namespace testing_support

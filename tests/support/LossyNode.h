#pragma once
// A node in front of a real chain that takes every transaction and then, as
// scripted, loses its answer: it forwards each call to the chain, and for
// "eth_sendRawTransaction" (after the chain took it) answers HTTP 502, says
// nothing at all, names another hash than the transaction's own, or answers
// an error for the transaction it holds ("already known"; a gateway's 504
// with an error object; "nonce too low" once the chain mined it, also from
// a load-balanced node whose receipts lag). For the writes whose broadcast
// answer never reaches the wallet as sent. It can also refuse a transaction
// outright, as a node does, without passing it on, and play the nodes a
// followed transaction is sent again to: one that timed out and does not see
// the transaction yet, one whose connection failed, one that dropped the
// transaction and then refuses it for a while before it takes it.
//
//   testing_support::LossyNode node(chain.rpcUrl());
//   node.setLoss(LossyNode::Loss::BadGateway);
//   chainRow.primaryRPCUrl = node.url();
//   ... the write ...
//   node.sent()   // the transactions the chain took through it
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

#include "support/HttpFake.h"

namespace testing_support {

class LossyNode
{
public:
    enum class Loss {
        None,           // the chain's own answer
        BadGateway,     // HTTP 502 with a plain-text body
        Silence,        // no answer: the client's time-out ends the wait
        ForeignHash,    // another hash than the transaction's own
        Refusal,        // an error object, the transaction not passed on
        AlreadyKnown,   // HTTP 200 with the error object "already known"
        GatewayTimeout, // HTTP 504 with an error object
        // "nonce too low" once the chain has mined it (mining a block when
        // the chain's miner is held)
        NonceTooLowOnceMined,
        // the transaction's own hash, but never passed on (a node whose pool
        // let it go): the chain mines something else at its nonce
        Dropped,
        // (g) passed on, then HTTP 200 with the error object -32603
        // "upstream request timed out"; the lookup of its hash that follows
        // finds nothing (another backend, which has not seen it yet)
        TimedOutUnseen,
        // (h) the connection dropped without a word and nothing passed on,
        // until the wallet asks anything else; then every call is served
        ConnectionRefusedOnce,
        // (i) the transaction's own hash, never passed on; the same bytes
        // sent again are refused (-32000 kResendRefusal) until the test
        // lets the node take them (takeResends()), then passed on
        DroppedThenRefused,
        // (l) a load-balanced node: passed on, answered "nonce too low" once
        // the chain mined it, and the first receipt read of it that follows
        // finds nothing (another backend, one read behind the count)
        NonceTooLowLagging,
        // the transaction's own hash, kept in this node's own pool and never
        // passed on: its lookups answer it as pending, the chain never mines it
        Kept,
    };
    // The rejection the node names when it refuses (Refusal).
    static inline const QString kRefusal = QStringLiteral("insufficient funds for gas * price + value");
    // What it answers a re-send in DroppedThenRefused.
    static inline const QString kResendRefusal = QStringLiteral("transaction underpriced");
    static inline const QString kForeignHash = QStringLiteral("0x") + QString(64, u'e');

    explicit LossyNode(QString target);
    LossyNode(const LossyNode &) = delete;
    LossyNode &operator=(const LossyNode &) = delete;

    QString url() const { return m_http.url(QStringLiteral("/")); }
    void setLoss(Loss loss);
    // The hashes of the transactions the chain took through this node, in
    // order (lower case).
    QStringList sent() const;
    // The calls made through this node whose body holds `text`.
    int callsMentioning(const QString &text) const;
    // The "eth_sendRawTransaction" calls made through this node of the
    // transaction `hash` (its own hash, of either case).
    int sendsOf(const QString &hash) const;
    // DroppedThenRefused: from now on the re-sends of the transactions it
    // dropped so far are passed on (a node whose price floor came down
    // again); those it drops later are refused until the next call. Until
    // then they are refused, however long the wallet takes to send them
    // again: a window measured in time would close early on a loaded machine.
    void takeResends();
    // The re-sends refused so far (DroppedThenRefused).
    int refusedResends() const;
    // The transactions dropped so far (DroppedThenRefused) have their
    // re-sends refused until takeResends() whatever the loss set afterwards:
    // a node whose price floor rose past them, while it takes new ones.
    void keepRefusingDropped();
    // Kept: the node restarts, its own pool lost.
    void forgetKept();

    // Its answers to "eth_getTransactionCount", whatever the loss: the
    // chain's count one block before its latest (a node whose count lags its
    // own chain by a block) ...
    void lagCountByABlock();
    // ... or, once, `count` (a quantity, "0x5"), then the chain's own.
    void lieAboutCountOnce(QString count);
    // Its answers to "eth_getTransactionCount" at "latest" (the mined
    // count a follow reads): `count` (a quantity) until the test says ""
    // (a node whose count runs ahead of its chain for a while).
    void setLatestCount(QString count);
    // The next "eth_sendRawTransaction" is held, not passed on, until
    // refuseHeld(), which answers it "transaction underpriced" (kUnderpriced).
    void holdNextSend();
    bool holdsASend() const;
    void refuseHeld();
    static inline const QString kUnderpriced = QStringLiteral("transaction underpriced");

    struct State; // shared with the answers still being forwarded

private:
    std::shared_ptr<State> m_state;
    HttpFake m_http;
};

// A readable name of a loss, for test traces.
const char *lossName(LossyNode::Loss loss);
// Every way an answer is lost, for a table of writes.
inline constexpr LossyNode::Loss kLosses[] = {LossyNode::Loss::BadGateway, LossyNode::Loss::Silence,
                                              LossyNode::Loss::ForeignHash};
// Every error a node answers for a transaction it took.
inline constexpr LossyNode::Loss kHeldErrors[] = {LossyNode::Loss::AlreadyKnown, LossyNode::Loss::GatewayTimeout,
                                                  LossyNode::Loss::NonceTooLowOnceMined,
                                                  LossyNode::Loss::NonceTooLowLagging};
// Both, for the writes that every module makes.
inline constexpr LossyNode::Loss kEveryLoss[] = {LossyNode::Loss::BadGateway,        LossyNode::Loss::Silence,
                                                 LossyNode::Loss::ForeignHash,       LossyNode::Loss::AlreadyKnown,
                                                 LossyNode::Loss::GatewayTimeout,    LossyNode::Loss::NonceTooLowOnceMined,
                                                 LossyNode::Loss::NonceTooLowLagging};
// The nodes a followed transaction is sent again to: (g), (h), (i). None
// ends the write: each is mined once.
inline constexpr LossyNode::Loss kResentLosses[] = {LossyNode::Loss::TimedOutUnseen, LossyNode::Loss::ConnectionRefusedOnce,
                                                    LossyNode::Loss::DroppedThenRefused};
// The transaction is mined before the node answers: a table that holds the
// chain's miner to see it pending sees it mined instead.
inline bool minedBeforeAnswer(LossyNode::Loss loss)
{
    return loss == LossyNode::Loss::NonceTooLowOnceMined || loss == LossyNode::Loss::NonceTooLowLagging;
}

// The wallet's JSON-RPC time-out while it lives: long enough for a chain on
// a busy two-core machine under the sanitizers (every call of the write
// meets it, not only the silent one: 5 s was once too short for a
// preparation's read), short enough for the rows that wait for a silent node.
class ShortRpcTimeout
{
public:
    explicit ShortRpcTimeout(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    ~ShortRpcTimeout();
    ShortRpcTimeout(const ShortRpcTimeout &) = delete;
    ShortRpcTimeout &operator=(const ShortRpcTimeout &) = delete;

private:
    std::chrono::milliseconds m_usual;
};

// The gap between two sends of one followed transaction while it lives: short
// enough for a test to see a transaction sent again, and given back even when
// an assertion ends the test early.
class ShortResendGap
{
public:
    explicit ShortResendGap(std::chrono::milliseconds gap);
    ~ShortResendGap();
    ShortResendGap(const ShortResendGap &) = delete;
    ShortResendGap &operator=(const ShortResendGap &) = delete;

private:
    std::chrono::milliseconds m_usual;
};

} // namespace testing_support

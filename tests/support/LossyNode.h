#pragma once
// A node in front of a real chain that takes every transaction and then, as
// scripted, loses its answer: it forwards each call to the chain, and for
// "eth_sendRawTransaction" (after the chain took it) answers HTTP 502, says
// nothing at all, names another hash than the transaction's own, or answers
// an error for the transaction it holds ("already known"; a gateway's 504
// with an error object; "nonce too low" once the chain mined it). For the
// writes whose broadcast answer never reaches the wallet as sent. It can
// also refuse a transaction outright, as a node does, without passing it on.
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
    };
    static inline const QString kRefusal = QStringLiteral("the transaction is refused here");
    static inline const QString kForeignHash = QStringLiteral("0x") + QString(64, u'e');

    explicit LossyNode(QString target);
    LossyNode(const LossyNode &) = delete;
    LossyNode &operator=(const LossyNode &) = delete;

    QString url() const { return m_http.url(QStringLiteral("/")); }
    void setLoss(Loss loss);
    // The hashes of the transactions the chain took through this node, in
    // order (lower case).
    QStringList sent() const;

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
                                                  LossyNode::Loss::NonceTooLowOnceMined};
// Both, for the writes that every module makes.
inline constexpr LossyNode::Loss kEveryLoss[] = {LossyNode::Loss::BadGateway,     LossyNode::Loss::Silence,
                                                 LossyNode::Loss::ForeignHash,    LossyNode::Loss::AlreadyKnown,
                                                 LossyNode::Loss::GatewayTimeout, LossyNode::Loss::NonceTooLowOnceMined};
// The transaction is mined before the node answers: a table that holds the
// chain's miner to see it pending sees it mined instead.
inline bool minedBeforeAnswer(LossyNode::Loss loss)
{
    return loss == LossyNode::Loss::NonceTooLowOnceMined;
}

// The wallet's JSON-RPC time-out while it lives: long enough for a busy
// machine's chain, short enough for the rows that wait for a silent node.
class ShortRpcTimeout
{
public:
    explicit ShortRpcTimeout(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    ~ShortRpcTimeout();
    ShortRpcTimeout(const ShortRpcTimeout &) = delete;
    ShortRpcTimeout &operator=(const ShortRpcTimeout &) = delete;

private:
    std::chrono::milliseconds m_usual;
};

} // namespace testing_support

#pragma once
// Shared setup of the fake-node tests: a fake answering like a small healthy
// chain, a short client time-out, and a fixed key.

#include "core/crypto/Digest.h"
#include "core/eth/Hex.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/RateGate.h"
#include "core/eth/SentBytes.h"
#include "support/Ports.h"
#include "support/RpcFake.h"
#include "support/ShortRateLimitWaits.h"

namespace fake_chain {

inline const QString kKey = QStringLiteral("0x4646464646464646464646464646464646464646464646464646464646464646");
inline const QString kKeyAddress = QStringLiteral("0x9d8a62f656a8d1615c1294fd71e9cfb3e4855a4f");
inline const QString kRecipient = QStringLiteral("0x3535353535353535353535353535353535353535");
inline const QString kHash = QStringLiteral("0x") + QString(64, u'a');
inline const BigInt kChainId = 1;
inline const BigInt kBlockGasLimit = 30000000;

// chain id 1, gas price 1 gwei, pending count 5, estimate 21000, blocks of
// 30,000,000 gas (kBlockGasLimit); a sent
// transaction's hash is its own (sentHash()); no transaction is known by its
// hash (a node asked after an error answer holds none). A new chain: what
// the wallet follows of the writes on earlier ones (their bytes, which hold
// their nonces) goes, so that each write here is signed at nonce 5.
inline void answerLikeAChain(testing_support::RpcFake &fake)
{
    using Reply = testing_support::RpcFake::Reply;
    eth::SentBytes::clear();
    fake.on("eth_getTransactionByHash", Reply::result(QJsonValue::Null));
    fake.on("eth_chainId", Reply::result("0x1"));
    fake.on("eth_gasPrice", Reply::result("0x3b9aca00"));
    fake.on("eth_getTransactionCount", Reply::result("0x5"));
    fake.on("eth_estimateGas", Reply::result("0x5208"));
    fake.on("eth_getBlockByNumber", Reply::result(QJsonObject{{"number", "0x10"}, {"gasLimit", "0x1c9c380"}}));
    fake.on("eth_sendRawTransaction", Reply::rawHash());
    fake.on("eth_getTransactionReceipt", Reply::result(QJsonValue::Null));
}

// The hash of the last transaction sent to `fake`.
inline QString sentHash(const testing_support::RpcFake &fake)
{
    const QString raw = fake.lastParams(QStringLiteral("eth_sendRawTransaction")).at(0).toString();
    return eth::toHex(crypto::keccak256(eth::fromHex(raw)));
}

// Sets a short default client time-out for the scope where `reply` never
// comes. Other replies keep the default, so a busy machine cannot turn an
// answer into a time-out.
struct ShortTimeout
{
    std::chrono::milliseconds previous = eth::JsonRpcClient::defaultTimeout();
    explicit ShortTimeout(const testing_support::RpcFake::Reply &reply,
                          std::chrono::milliseconds t = std::chrono::milliseconds(300))
    {
        if (reply.kind == testing_support::RpcFake::Reply::Kind::Silent)
            eth::JsonRpcClient::setDefaultTimeout(t);
    }
    ~ShortTimeout() { eth::JsonRpcClient::setDefaultTimeout(previous); }
};

using ShortRateLimitWaits = testing_support::ShortRateLimitWaits;

// A loopback URL where nothing listens.
inline QString closedPortUrl()
{
    return testing_support::closedOrigin() + QStringLiteral("/");
}

} // namespace fake_chain

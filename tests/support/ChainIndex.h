#pragma once
// What a block explorer knows of a local chain: every mined transaction with
// its receipt and block time, and every ERC-20 Transfer log, read block by
// block over JSON-RPC and kept between requests.
//
// refresh() reads the blocks mined since the last call; when the chain went
// back under it (evm_revert) it drops the blocks the chain no longer has and
// reads from there. Copies share one
// index; a refresh that is running when the last copy goes finishes harmlessly.
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "core/common/BigInt.h"

namespace testing_support {

class ChainIndex
{
public:
    struct Transaction
    {
        QJsonObject tx;       // as eth_getTransactionByHash answers it
        QJsonObject receipt;  // as eth_getTransactionReceipt answers it
        qint64 timestamp = 0; // the block's time, seconds since the epoch
    };

    // One ERC-20 Transfer log: three topics (the event, from, to) and the
    // amount as its one data word. ERC-721 transfers (four topics) are not.
    struct TokenTransfer
    {
        Transaction transaction;
        QString contract; // lower case
        QString from;
        QString to;
        BigInt value;
        int logIndex = 0;
    };

    explicit ChainIndex(QString rpcUrl);

    // Throws eth::RpcError when the chain cannot be read.
    QCoro::Task<void> refresh() const;

    QList<Transaction> transactions() const; // in mined order
    std::optional<Transaction> transaction(const QString &hash) const;
    QList<TokenTransfer> tokenTransfers() const; // in mined order
    qint64 blockCount() const;                   // blocks read, genesis included

    struct State;

private:
    std::shared_ptr<State> d;
};

} // namespace testing_support

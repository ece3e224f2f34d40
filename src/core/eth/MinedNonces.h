#pragma once
// What the wallet itself saw mined of its own accounts, per chain and
// account: the receipts it read, each with its nonce and the block it was
// mined in. Its own knowledge only: a node's count never adds to it (a
// follow that ends with its nonce taken by another transaction tells nothing
// here), and an import that writes over an own row does not take it away.
// It comes from the receipts read in the run (the shared poller, the
// follows) and from the own rows of the store that ended by a receipt the
// wallet read, loaded off the window's thread as the store opens
// (Database). A new write never signs below one past the highest of them
// (eth::chooseNonce), so a node whose count lags its own chain never makes
// a payment sign to the bytes of one that was mined. A chain that went back
// (a reorg, a local network started afresh) no longer holds some of them:
// eth::lowerFloorIfChainWentBack finds them and they go (wentBack), told
// as off the chain.
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "core/common/BigInt.h"

namespace eth {

// A receipt the wallet read of one of its own transactions.
struct MinedReceipt
{
    BigInt chainId;
    QString from; // any case
    BigInt nonce;
    QString hash;
    std::optional<BigInt> block; // none: not known (a row that ended before blocks were kept)
};

class MinedNonces
{
public:
    // What the wallet knows, built apart (on a worker, from the store) and
    // taken in whole by endLoad, so that the window's thread only swaps it in.
    class Known
    {
    public:
        void add(const MinedReceipt &receipt);
        // A transaction the chain no longer holds (told so at a start).
        void addOffChain(const QString &hash);

    private:
        friend class MinedNonces;
        struct Entry
        {
            QString hash; // lower case
            std::optional<BigInt> block;
        };
        // (chain id, lower-case account) -> nonce -> its receipt
        std::map<std::pair<BigInt, QString>, std::map<BigInt, Entry>> m_accounts;
        QSet<QString> m_offChain; // lower case
    };

    // The wallet read `receipt` (a hash it had told off the chain is on it again).
    static void sawReceipt(const MinedReceipt &receipt);
    // One past the highest nonce of `from` (any case) seen mined on
    // `chainId`; nothing when none was.
    [[nodiscard]] static std::optional<BigInt> next(const BigInt &chainId, const QString &from);
    // The receipts of `from` on `chainId` at nonces from `lowest` on, by nonce.
    [[nodiscard]] static QList<MinedReceipt> receiptsFrom(const BigInt &chainId, const QString &from, const BigInt &lowest);
    // The chain no longer holds the transactions of `from` on `chainId` at
    // nonces from `lowest` on: they are forgotten (the floor falls to what is
    // left), told off the chain, and their hashes answered and handed to the
    // listeners (onWentBack).
    static QStringList wentBack(const BigInt &chainId, const QString &from, const BigInt &lowest);
    // True for a transaction the wallet found the chain no longer holds.
    [[nodiscard]] static bool isOffChain(const QString &hash);
    // `listener` hears the hashes of every wentBack while `context` lives.
    static void onWentBack(QObject *context, std::function<void(const QStringList &)> listener);

    // A load of the store's knowledge begins; its token goes to endLoad.
    [[nodiscard]] static quint64 beginLoad();
    // It ends with `known` (empty when it failed): what the run saw meanwhile
    // is kept over it. A load begun before clear() is dropped.
    static void endLoad(quint64 token, Known known);
    // Completes once no load is on its way (at once when none is).
    [[nodiscard]] static QCoro::Task<void> loaded();

    // Forgets everything, the loads on their way too (tests).
    static void clear();
};

} // namespace eth

#pragma once
// Native-coin operations on a chain. Stateless: each operation opens its own
// JSON-RPC client for the RPC URL it is given. Apart from the parse errors
// and the bounded reads noted below, nothing throws: failures become the
// documented result and a debug-log line.
#include <QCoroTask>
#include <QString>

#include <optional>

#include "core/common/BigInt.h"
#include "core/eth/BoundedRead.h"
#include "core/eth/TxSender.h"
#include "core/wallet/WalletKeys.h"

// What an own pending row says of its transaction: a replacement of one whose
// signed bytes the wallet no longer has (none, cut short) and that no node
// holds is signed anew from it, at its nonce.
struct PendingRow
{
    BigInt nonce;
    // Sent again by a speed-up: the recipient (a token's contract), the
    // value and the call data; none for a row that does not say them.
    std::optional<eth::Address> to;
    BigInt value = 0;
    QByteArray data;
};

class WalletUtil
{
public:
    // Balance as exact decimal text with 18 fraction digits; nothing on a
    // failed request. Throws eth::FormatError before any request for an
    // unreadable address.
    [[nodiscard]] static QCoro::Task<std::optional<QString>> getCoinBalance(QString address, QString rpcUrl);
    // The balance in chain units, its calls ended by `deadline`
    // (eth::boundedClient): a balance that could not be read is no balance,
    // it throws the failure (eth::readFailureText tells it).
    [[nodiscard]] static QCoro::Task<BigInt> getCoinBalanceUnits(QString address, QString rpcUrl, eth::Deadline deadline);

    // Number of mined transactions sent from the address (the nonce of its
    // oldest pending one); 0 on a failed request. Throws eth::FormatError for
    // an unreadable address.
    [[nodiscard]] static QCoro::Task<qint64> getNonce(QString rpcUrl, QString address);

    // Gas estimate x gas price in whole coins, its calls ended by `deadline`
    // (eth::boundedClient). A fee that could not be estimated is no fee: it
    // throws the failure (eth::RpcError; eth::FormatError for an unreadable
    // address or amount), which eth::readFailureText tells.
    [[nodiscard]] static QCoro::Task<double> getCoinEstGasFee(QString from, QString to, QString amount, QString rpcUrl,
                                                              std::optional<eth::Deadline> deadline = std::nullopt);
    // The same fee exactly, in chain units.
    [[nodiscard]] static QCoro::Task<BigInt> getCoinEstGasFeeUnits(QString from, QString to, QString amount, QString rpcUrl,
                                                                   std::optional<eth::Deadline> deadline = std::nullopt);

    // Signs and sends `amount` whole coins from the key's address, for the
    // chain `chainId` (the chain row's: a node serving another chain is
    // refused before anything is signed); the hash, or "Transfer Error: "
    // and the error's text. Throws eth::UnconfirmedBroadcastError when the
    // node answered another hash than the transaction's own. `hooks` learn
    // of the signed transaction before it is sent (eth::BroadcastHooks).
    [[nodiscard]] static QCoro::Task<QString> transferCoin(QString from, QString to, QString privateKey, QString amount,
                                                           QString rpcUrl, BigInt chainId, eth::BroadcastHooks hooks = {});

    // 0 not mined (or unknown, or the query failed), 1 success, 2 failed.
    [[nodiscard]] static QCoro::Task<int> checkTrxStatus(QString rpcUrl, QString hash);

    // Replace a pending transaction of the key's wallet, a coin payment or
    // a contract call (a token payment): the hash of the replacement, "Transaction Already Mined", "Transaction not found!"
    // (for a hash that neither the node nor the wallet knows, without a `row` at a nonce the chain has not passed yet), or
    // "Cancel Error: " / "Speed Up Error: " and the error's text. Nothing is signed unless the node's description of the
    // pending transaction is vouched for by its own signature (eth::authenticatedTransaction), or, when the node does not
    // hold it (it dropped it), the wallet's own signed bytes of it (eth::SentBytes, any member of its group, else
    // `storedBytes`, those stored with its row, read back against the hash), and that signature is the key's, and unless the
    // replacement's gas price stays within the installation's maxReplacementGasPriceGwei. Without either, a `row` (its
    // stored row: the bytes lost, no node holding it) is replaced anew at its nonce, by the key's wallet, while the chain's
    // mined count has not passed it. A cancel sends 0 with no data to the wallet itself (a call without its data would
    // fail); a speed-up keeps the recipient (a token's contract), value, data and gas limit (a row's is estimated). The
    // replacement takes the nonce the pending transaction was signed with, at a price that outbids every member of its nonce
    // group the wallet holds the bytes of; `nonce` is not used. It is signed for `chainId`, the selected chain row's, which
    // the pending transaction must have been signed for with EIP-155 replay protection (one signed before EIP-155 is
    // refused: its signature is valid on every chain). Throws eth::UnconfirmedBroadcastError as transferCoin does.
    [[nodiscard]] static QCoro::Task<QString> cancelCoinTrX(QString rpcUrl, BigInt chainId, QString hash, QString privateKey,
                                                            qint64 nonce, eth::BroadcastHooks hooks = {},
                                                            QString storedBytes = {},
                                                            std::optional<PendingRow> row = std::nullopt);
    [[nodiscard]] static QCoro::Task<QString> speedUpCoinTrX(QString rpcUrl, BigInt chainId, QString hash,
                                                             QString privateKey, qint64 nonce,
                                                             eth::BroadcastHooks hooks = {}, QString storedBytes = {},
                                                             std::optional<PendingRow> row = std::nullopt);

    // The account at m/44'/60'/0'/0/0 of a recovery phrase (used exactly as
    // given): its private-key text, address and extended public key.
    // Synchronous and CPU-heavy (PBKDF2, EC): call it off the UI thread.
    // Its errors never quote the phrase.
    [[nodiscard]] static WalletKeysResult generatePrivateKey(const QString &phrase);
};

#include "core/wallet/WalletUtil.h"

#include <QUrl>

#include <limits>
#include <stdexcept>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/eth/Address.h"
#include "core/eth/EthErrors.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/SentBytes.h"
#include "core/eth/SignedTransaction.h"
#include "core/eth/Units.h"
#include "core/settings/InstallSettings.h"
#include "core/wallet/CoinService.h"

namespace {
CoinService serviceFor(const QString &rpcUrl)
{
    return CoinService(eth::JsonRpcClient(QUrl(rpcUrl)));
}

// The installation's ceiling on a replacement's gas price, in wei.
BigInt replacementGasPriceCeiling()
{
    const QString gwei = InstallSettings::instance().maxReplacementGasPriceGwei();
    try {
        return eth::parseUnits(gwei, 9);
    } catch (const eth::FormatError &) {
        throw eth::FormatError("the setting maxReplacementGasPriceGwei is not a number");
    }
}

// The wallet's own signed bytes of `hash`: those it keeps for the run (any
// member of its nonce group), else those stored with its row, read back
// against the hash.
std::optional<eth::SignedTransaction> keptBytes(const QString &hash, const QString &storedBytes)
{
    if (std::optional<eth::SignedTransaction> kept = eth::SentBytes::bytesOf(hash))
        return kept;
    if (storedBytes.isEmpty())
        return std::nullopt;
    return eth::signedTransactionFromText(storedBytes, hash);
}

// The pending transaction a row describes, signed by `sender` for `chainId`:
// at its nonce, its price 0 (the replacement's price outbids what the wallet
// holds of its group) and its gas limit 0 (estimated).
eth::DecodedLegacyTransaction fromRow(const PendingRow &row, const eth::Address &sender, const BigInt &chainId)
{
    eth::DecodedLegacyTransaction pending;
    pending.tx.nonce = row.nonce;
    pending.tx.to = row.to;
    pending.tx.value = row.value;
    pending.tx.data = row.data;
    pending.sender = sender;
    pending.chainId = chainId;
    return pending;
}

QCoro::Task<QString> replaceCoinTrX(QString rpcUrl, BigInt chainId, QString hash, QString privateKey, bool cancel,
                                    eth::BroadcastHooks hooks, QString storedBytes, std::optional<PendingRow> row)
{
    const QString resultPrefix = cancel ? QStringLiteral("Cancel Error: ") : QStringLiteral("Speed Up Error: ");
    const QString logPrefix = cancel ? QStringLiteral("Error in Cancel: ") : QStringLiteral("Error in speed up: ");
    const QString alreadyMined = QStringLiteral("Transaction Already Mined");

    // Reading what is to be replaced: failures are answered, not logged.
    // Only what the pending transaction's own signature vouches for is
    // used: the node could describe any transaction under this hash. A node
    // that dropped it describes nothing: the wallet's own signed bytes of it
    // say the same.
    std::optional<eth::PrivateKey> key;
    std::optional<eth::DecodedLegacyTransaction> pending;
    std::optional<CoinService> service;
    BigInt ceiling;
    try {
        if (co_await WalletUtil::checkTrxStatus(rpcUrl, hash) != 0)
            co_return alreadyMined;
        service.emplace(serviceFor(rpcUrl));
        key.emplace(eth::PrivateKey::fromHex(privateKey));
        ceiling = replacementGasPriceCeiling();
        const std::optional<eth::TransactionInfo> described = co_await service->getTransactionByHash(hash);
        const std::optional<eth::SignedTransaction> kept = described ? std::nullopt : keptBytes(hash, storedBytes);
        // Its bytes lost and no node holding it, its nonce still open: only a
        // transaction signed anew there ends what holds the account's later
        // nonces.
        bool anew = false;
        if (!described && !kept && row) {
            const BigInt mined = co_await service->getTransaction(key->address());
            anew = mined <= row->nonce;
        }
        if (described) {
            if (described->mined)
                co_return alreadyMined;
            pending = eth::authenticatedTransaction(*described, hash);
        } else if (kept) {
            pending = eth::decodeLegacyTransaction(kept->raw);
        } else if (anew) {
            if (!cancel && !row->to)
                co_return resultPrefix + QStringLiteral("its row does not say whom it pays");
            pending = fromRow(*row, key->address(), chainId);
            Log::write(QStringLiteral("Replace == ") + hash + QStringLiteral(": no node holds it and its bytes are lost; ")
                       + QStringLiteral("signed anew at nonce ") + QString::fromStdString(row->nonce.str()));
        } else {
            Log::write(QStringLiteral("Transaction not found!"));
            co_return QStringLiteral("Transaction not found!");
        }
        if (pending->sender != key->address())
            co_return resultPrefix + QStringLiteral("the transaction was not sent from this wallet");
        if (pending->chainId == 0)
            co_return resultPrefix
                + QStringLiteral("the pending transaction was signed without replay protection "
                                 "(before EIP-155): a replacement is not signed for it");
        if (pending->chainId != chainId)
            co_return resultPrefix + QStringLiteral("the pending transaction was signed for another chain");
        // The replacement outbids every member of its group the wallet holds,
        // so it is the one sent again, never one it replaces.
        const QString group = eth::nonceGroupKey(pending->chainId, pending->sender.toHex(), pending->tx.nonce);
        if (const std::optional<BigInt> highest = eth::SentBytes::highestGasPrice(group);
            highest && *highest > pending->tx.gasPrice)
            pending->tx.gasPrice = *highest;
    } catch (const std::exception &e) {
        co_return resultPrefix + errorText(e);
    }

    try {
        if (cancel)
            co_return co_await service->cancel(*key, *pending, ceiling, std::move(hooks));
        co_return co_await service->speedUp(*key, *pending, ceiling, std::move(hooks));
    } catch (const eth::UnconfirmedBroadcastError &e) {
        Log::write(logPrefix + errorText(e));
        throw; // sent, perhaps: the caller follows the transaction's own hash
    } catch (const std::exception &e) {
        Log::write(logPrefix + errorText(e));
        co_return resultPrefix + errorText(e);
    }
}
} // namespace

QCoro::Task<std::optional<QString>> WalletUtil::getCoinBalance(QString address, QString rpcUrl)
{
    const eth::Address account = eth::Address::parse(address);
    try {
        const BigInt units = co_await serviceFor(rpcUrl).getBalance(account);
        co_return eth::formatUnits(units, 18);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Fetching BVA Balance Error = ") + errorText(e));
        co_return std::nullopt;
    }
}

QCoro::Task<BigInt> WalletUtil::getCoinBalanceUnits(QString address, QString rpcUrl, eth::Deadline deadline)
{
    const eth::Address account = eth::Address::parse(address);
    co_return co_await CoinService(eth::boundedClient(rpcUrl, deadline)).getBalance(account);
}

QCoro::Task<qint64> WalletUtil::getNonce(QString rpcUrl, QString address)
{
    const eth::Address account = eth::Address::parse(address);
    try {
        const BigInt count = co_await serviceFor(rpcUrl).getTransaction(account);
        if (count > std::numeric_limits<qint64>::max())
            throw std::range_error("transaction count out of range");
        co_return count.convert_to<qint64>();
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Fetching Transaction Error = ") + errorText(e));
        co_return 0;
    }
}

QCoro::Task<double> WalletUtil::getCoinEstGasFee(QString from, QString to, QString amount, QString rpcUrl,
                                                 std::optional<eth::Deadline> deadline)
{
    const BigInt fee = co_await getCoinEstGasFeeUnits(from, to, amount, rpcUrl, deadline);
    co_return eth::unitsToWholeCoinsDouble(fee);
}

QCoro::Task<BigInt> WalletUtil::getCoinEstGasFeeUnits(QString from, QString to, QString amount, QString rpcUrl,
                                                      std::optional<eth::Deadline> deadline)
{
    const eth::Address sender = eth::Address::parse(from);
    const eth::Address recipient = eth::Address::parse(to);
    const BigInt value = eth::parseEther(amount);
    try {
        co_return co_await CoinService(eth::boundedClient(rpcUrl, deadline)).getEstGasFee(value, sender, recipient);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Fetching BVA EST Gas Fee Error = ") + errorText(e));
        throw;
    }
}

QCoro::Task<QString> WalletUtil::transferCoin(QString from, QString to, QString privateKey, QString amount, QString rpcUrl,
                                              BigInt chainId, eth::BroadcastHooks hooks)
{
    const QString resultPrefix = QStringLiteral("Transfer Error: ");
    std::optional<eth::PrivateKey> key;
    std::optional<eth::Address> recipient;
    BigInt value;
    try {
        // The sender is validated; the key's own address signs, pays and
        // gives the nonce, so a mismatched `from` cannot pick a wrong nonce.
        (void)eth::Address::parse(from);
        recipient = eth::Address::parse(to);
        value = eth::parseEther(amount);
        key.emplace(eth::PrivateKey::fromHex(privateKey));
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Error in transfer = ") + errorText(e));
        co_return resultPrefix + errorText(e);
    }
    try {
        co_return co_await serviceFor(rpcUrl).transfer(value, *key, *recipient, chainId, std::move(hooks));
    } catch (const eth::UnconfirmedBroadcastError &e) {
        Log::write(QStringLiteral("Transfer Coin Error = ") + errorText(e));
        throw; // sent, perhaps: the caller follows the transaction's own hash
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Transfer Coin Error = ") + errorText(e));
        co_return resultPrefix + errorText(e);
    }
}

QCoro::Task<int> WalletUtil::checkTrxStatus(QString rpcUrl, QString hash)
{
    try {
        const eth::ReceiptStatus status = co_await serviceFor(rpcUrl).checkStatusTransaction(hash);
        co_return int(status);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Fetching Status Error = ") + errorText(e));
        co_return 0;
    }
}

QCoro::Task<QString> WalletUtil::cancelCoinTrX(QString rpcUrl, BigInt chainId, QString hash, QString privateKey,
                                               qint64 /*nonce*/, eth::BroadcastHooks hooks, QString storedBytes,
                                               std::optional<PendingRow> row)
{
    return replaceCoinTrX(std::move(rpcUrl), std::move(chainId), std::move(hash), std::move(privateKey), true,
                          std::move(hooks), std::move(storedBytes), std::move(row));
}

QCoro::Task<QString> WalletUtil::speedUpCoinTrX(QString rpcUrl, BigInt chainId, QString hash, QString privateKey,
                                                qint64 /*nonce*/, eth::BroadcastHooks hooks, QString storedBytes,
                                                std::optional<PendingRow> row)
{
    return replaceCoinTrX(std::move(rpcUrl), std::move(chainId), std::move(hash), std::move(privateKey), false,
                          std::move(hooks), std::move(storedBytes), std::move(row));
}

WalletKeysResult WalletUtil::generatePrivateKey(const QString &phrase)
{
    return WalletKeys::derive(phrase);
}

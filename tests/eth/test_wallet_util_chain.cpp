// WalletUtil on a real local chain: transfers, balances, fees, receipt
// states, and cancel / speed-up of transactions held pending.
#include <gtest/gtest.h>

#include "core/eth/Address.h"
#include "core/eth/ChainQueries.h"
#include "core/eth/Hex.h"
#include "core/eth/TxSender.h"
#include "core/eth/Units.h"
#include "core/utils/Web3Utils.h"
#include "core/wallet/WalletUtil.h"
#include "support/Ganache.h"
#include "support/TaskRunner.h"

using testing_support::Ganache;
using testing_support::runTask;

namespace {
// A fresh recipient per test keeps balances independent on the shared chain.
QString recipient(int n)
{
    // The number is padded to two decimal digits and written twenty times, which gives the 40
    // digits of an address: recipient(11) is "0x1111…11". Numbers must stay within 0 to 99, since
    // 100 would give 60 digits, and a number reused in another test would share its balance.
    return "0x" + QString("%1").arg(n, 2, 10, QLatin1Char('0')).repeated(20);
}

// Mining held only for a scope, so a failing test cannot leave it stopped.
struct MiningHeld
{
    // Held by reference, so the chain has to outlive the guard.
    const Ganache &chain;
    explicit MiningHeld(const Ganache &c) : chain(c) { chain.minerStop(); }
    // A failing ASSERT returns from the test body, and this destructor still runs then, so later
    // tests on the shared chain get their transactions mined.
    ~MiningHeld() { chain.minerStart(); }
};

BigInt quantity(const QJsonObject &o, const char *key)
{
    return eth::fromQuantity(o.value(QLatin1String(key)).toString());
}
} // namespace

TEST(WalletUtilChain, AccountsComeFromTheKnownMnemonic)
{
    const Ganache &chain = Ganache::shared();
    EXPECT_EQ(chain.address(0), "0x9858effd232b4033e47d90003d41ec34ecaeda94");
    // Later tests pass address(i) as the sender and sign with privateKey(i), so each pair has to
    // belong together.
    for (int i = 0; i < chain.accountCount(); ++i)
        EXPECT_EQ(eth::PrivateKey::fromHex(chain.privateKey(i)).address().toHex(), chain.address(i));
    EXPECT_EQ(eth::fromQuantity(chain.rpc("eth_chainId").toString()), 9898);
}

TEST(WalletUtilChain, TransferIsMinedFromTheKeysAddress)
{
    const Ganache &chain = Ganache::shared();
    const QString to = recipient(11);
    // Read before the transfer, because the chain is shared and the count may not start at 0. Only
    // the difference of one is checked below.
    const qint64 nonceBefore = runTask(WalletUtil::getNonce(chain.rpcUrl(), chain.address(1)));

    // The amount uses all 18 decimals, more digits than a double can hold, so any rounding on the
    // way would show in the balance.
    const QString hash = runTask(WalletUtil::transferCoin(chain.address(1), to, chain.privateKey(1), "1.234567890123456789",
                                                          chain.rpcUrl(), chain.chainId()));
    // transferCoin reports many failures as text in place of a hash, so the form is checked first
    // and the text is printed when it is not a hash.
    ASSERT_TRUE(isTransactionHash(hash)) << hash.toStdString();
    const QJsonObject receipt = chain.receipt(hash);
    EXPECT_EQ(receipt.value("from").toString(), chain.address(1));
    EXPECT_EQ(receipt.value("status").toString(), "0x1");
    EXPECT_EQ(runTask(WalletUtil::checkTrxStatus(chain.rpcUrl(), hash)), 1);
    EXPECT_EQ(runTask(WalletUtil::getCoinBalance(to, chain.rpcUrl())), QString("1.234567890123456789"));
    EXPECT_EQ(runTask(WalletUtil::getNonce(chain.rpcUrl(), chain.address(1))), nonceBefore + 1);

    // The stored key text form (a leading zero byte, no "0x") signs the same.
    const QString storedForm = "00" + chain.privateKey(1).mid(2);
    const QString second = runTask(
        WalletUtil::transferCoin(chain.address(1), to, storedForm, "5", chain.rpcUrl(), chain.chainId()));
    ASSERT_TRUE(isTransactionHash(second));
    // Balances add up exactly: 1.234567890123456789 from the first transfer plus 5 from the
    // second.
    EXPECT_EQ(runTask(WalletUtil::getCoinBalance(to, chain.rpcUrl())), QString("6.234567890123456789"));
}

TEST(WalletUtilChain, BalanceAndFeeTexts)
{
    const Ganache &chain = Ganache::shared();
    // Zero is written with all 18 decimals too. The single smallest unit sent next then appears in
    // the last place.
    EXPECT_EQ(runTask(WalletUtil::getCoinBalance(recipient(12), chain.rpcUrl())), QString("0.000000000000000000"));
    chain.sendTransaction(0, recipient(12), 1);
    EXPECT_EQ(runTask(WalletUtil::getCoinBalance(recipient(12), chain.rpcUrl())), QString("0.000000000000000001"));

    const double fee = runTask(WalletUtil::getCoinEstGasFee(chain.address(0), recipient(12), "1", chain.rpcUrl()));
    // A plain transfer to an address without code uses 21000 gas, so at a price of 1 gwei the fee
    // would be 0.000021 coins.
    EXPECT_DOUBLE_EQ(fee, eth::unitsToWholeCoinsDouble(chain.gasPrice() * 21000));
    // Guards the comparison above, which would also hold if the gas price and the fee were both 0.
    EXPECT_GT(fee, 0.0);
}

TEST(WalletUtilChain, CancelAndSpeedUpReplaceTheRightPendingTransactions)
{
    const Ganache &chain = Ganache::shared();
    const QString rpc = chain.rpcUrl();
    const QString key = chain.privateKey(2);
    const QString first = recipient(21), second = recipient(22);
    // The node cannot replace a raw transaction at nonce 0 (it reads the empty
    // RLP nonce as "none"), so the account is used once first.
    chain.sendTransaction(2, recipient(23), 1);
    // Taken after the warm-up transaction, this is the nonce the first transfer will use. The
    // second one takes the next.
    const qint64 nonce = runTask(WalletUtil::getNonce(rpc, chain.address(2)));
    ASSERT_GT(nonce, 0);

    QString a, b, cancelHash, speedUpHash;
    {
        // Both sends and both replacements have to happen inside this scope. Once it closes,
        // mining resumes and a transaction can no longer be replaced.
        MiningHeld held(chain);
        a = runTask(WalletUtil::transferCoin(chain.address(2), first, key, "1", rpc, chain.chainId()));
        ASSERT_TRUE(isTransactionHash(a)) << a.toStdString();
        // The node's pending count ignores its pool, so the second send names its nonce.
        eth::TxRequest request;
        request.to = eth::Address::parse(second);
        request.value = eth::parseEther("2");
        request.nonce = BigInt(nonce + 1);
        // Sent through TxSender directly, since transferCoin is given no nonce here.
        b = runTask(
            eth::TxSender::send(eth::JsonRpcClient(QUrl(rpc)), eth::PrivateKey::fromHex(key), chain.chainId(), request));
        ASSERT_TRUE(isTransactionHash(b));
        EXPECT_EQ(runTask(WalletUtil::checkTrxStatus(rpc, a)), 0);
        EXPECT_EQ(runTask(WalletUtil::checkTrxStatus(rpc, b)), 0);

        // The passed nonce is deliberately stale: the pending transaction's own wins.
        cancelHash = runTask(WalletUtil::cancelCoinTrX(rpc, chain.chainId(), a, key, nonce + 5));
        speedUpHash = runTask(WalletUtil::speedUpCoinTrX(rpc, chain.chainId(), b, key, nonce + 5));
        ASSERT_TRUE(isTransactionHash(cancelHash)) << cancelHash.toStdString();
        ASSERT_TRUE(isTransactionHash(speedUpHash)) << speedUpHash.toStdString();
    }

    const QJsonObject cancelled = chain.transaction(cancelHash);
    // If nonce is 1, the two pending transactions sit at 1 and 2 while the calls were given 6.
    // Using 6 would leave the replacement behind a gap, and the original would be mined instead.
    EXPECT_EQ(quantity(cancelled, "nonce"), nonce);
    EXPECT_EQ(cancelled.value("to").toString(), chain.address(2)) << "a cancel sends 0 to the wallet itself";
    EXPECT_EQ(quantity(cancelled, "value"), 0);
    // The replacement price is the higher of 1.1 times the pending price plus 1 and 4 times the
    // current price. Here the original paid about the current price, so the second term wins.
    EXPECT_GE(quantity(cancelled, "gasPrice"), chain.gasPrice() * 4);
    const QJsonObject spedUp = chain.transaction(speedUpHash);
    EXPECT_EQ(quantity(spedUp, "nonce"), nonce + 1);
    EXPECT_EQ(spedUp.value("to").toString(), second);

    EXPECT_EQ(runTask(WalletUtil::checkTrxStatus(rpc, cancelHash)), 1);
    EXPECT_EQ(runTask(WalletUtil::checkTrxStatus(rpc, speedUpHash)), 1);
    // Each nonce can be mined once, so the replaced transactions never get a receipt.
    EXPECT_TRUE(chain.receipt(a).isEmpty());
    EXPECT_TRUE(chain.receipt(b).isEmpty());
    EXPECT_EQ(chain.balance(first), 0);
    // Exactly 2, not 4: the payment arrived through its replacement alone.
    EXPECT_EQ(chain.balance(second), eth::parseEther("2"));
    // Four transactions were sent, but they share two nonces.
    EXPECT_EQ(runTask(WalletUtil::getNonce(rpc, chain.address(2))), nonce + 2);

    // Once mined there is nothing left to replace.
    EXPECT_EQ(runTask(WalletUtil::cancelCoinTrX(rpc, chain.chainId(), cancelHash, key, nonce)), "Transaction Already Mined");
    EXPECT_EQ(runTask(WalletUtil::speedUpCoinTrX(rpc, chain.chainId(), speedUpHash, key, nonce)),
              "Transaction Already Mined");
    // A well-formed hash that no transaction has, so the answer comes from the lookup and not from
    // a format check.
    EXPECT_EQ(runTask(WalletUtil::speedUpCoinTrX(rpc, chain.chainId(), "0x" + QString(64, u'e'), key, nonce)),
              "Transaction not found!");
    // Status 0 covers an unknown hash as well as a pending one, so it does not prove that the
    // transaction exists.
    EXPECT_EQ(runTask(WalletUtil::checkTrxStatus(rpc, "0x" + QString(64, u'e'))), 0);
}

TEST(WalletUtilChain, ReplacementOfAnotherWalletsTransactionIsRefused)
{
    const Ganache &chain = Ganache::shared();
    const QString rpc = chain.rpcUrl();
    QString legacy, typed, legacyResult, typedResult;
    {
        MiningHeld held(chain);
        legacy = runTask(
            WalletUtil::transferCoin(chain.address(3), recipient(31), chain.privateKey(3), "0.1", rpc, chain.chainId()));
        ASSERT_TRUE(isTransactionHash(legacy)) << legacy.toStdString();
        // Account 3 signed the transfer, and the cancel is tried with the key of account 4.
        legacyResult = runTask(WalletUtil::cancelCoinTrX(rpc, chain.chainId(), legacy, chain.privateKey(4), 0));
        // The node signs this one itself, as a fee-market (type 2) transaction.
        typed = chain.sendTransaction(4, recipient(32), 1000);
        // The key does match the sender this time, so the transaction's type is the only ground
        // for refusal.
        typedResult = runTask(WalletUtil::speedUpCoinTrX(rpc, chain.chainId(), typed, chain.privateKey(4), 0));
    }
    EXPECT_EQ(legacyResult, "Cancel Error: the transaction was not sent from this wallet");
    EXPECT_EQ(typedResult, "Speed Up Error: the pending transaction is not a legacy transaction");
    // Both originals are mined successfully once the scope ends, which shows that the refused
    // calls replaced nothing.
    EXPECT_EQ(chain.receipt(legacy).value("status").toString(), "0x1");
    EXPECT_EQ(chain.receipt(typed).value("status").toString(), "0x1");
}

TEST(WalletUtilChain, RevertedTransactionHasStatusTwo)
{
    const Ganache &chain = Ganache::shared();
    // Init code returning the runtime 60006000fd (REVERT(0, 0)) for every call.
    const QByteArray init = QByteArray::fromHex("6005600c60003960056000f3"
                                                "60006000fd");
    const QString contract = chain.deploy(init);

    eth::TxRequest request;
    request.to = eth::Address::parse(contract);
    request.gasLimit = BigInt(100000); // an estimate would fail on the revert
    const QString hash = runTask(eth::TxSender::send(
        eth::JsonRpcClient(QUrl(chain.rpcUrl())), eth::PrivateKey::fromHex(chain.privateKey(0)), chain.chainId(), request));
    ASSERT_TRUE(isTransactionHash(hash));
    // A reverted transaction is still mined and has a receipt, with status "0x0". That is reported
    // as 2, apart from the 0 of one without a receipt.
    EXPECT_EQ(runTask(WalletUtil::checkTrxStatus(chain.rpcUrl(), hash)), 2);
    // The revert used up the nonce, so a failed transaction is as final for a speed-up as a
    // successful one.
    EXPECT_EQ(runTask(WalletUtil::speedUpCoinTrX(chain.rpcUrl(), chain.chainId(), hash, chain.privateKey(0), 0)),
              "Transaction Already Mined");

    // Through the coin transfer, the failing estimate becomes the node's error text.
    const QString failed = runTask(
        WalletUtil::transferCoin(chain.address(0), contract, chain.privateKey(0), "1", chain.rpcUrl(), chain.chainId()));
    // Only the start is compared, because the code and message that follow are the node's own.
    EXPECT_TRUE(failed.startsWith("Transfer Error: RPC error ")) << failed.toStdString();
}

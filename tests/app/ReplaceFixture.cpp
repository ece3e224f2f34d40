/*
 * Puts pending transactions on a local chain and in the store, then cancels or speeds them up
 * through the home screen's controller. A test takes a wallet from `readyWallet()`, sends with
 * `sendAt()` and calls `replace()`, which finds the transaction in the shown list and answers the
 * PIN sheet. The outcome is read from the list by `model()` and from the store's table by
 * `state()` and `coinRows()`.
 */
#include "ReplaceFixture.h"

#include <QDateTime>
#include <QJsonObject>

#include "app/modules/home/TransactionView.h"
#include "core/eth/Address.h"
#include "core/eth/Hex.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/TxSender.h"
#include "core/eth/Units.h"
#include "core/utils/HeldAmount.h"
#include "core/utils/Web3Utils.h"
#include "core/wallet/WalletUtil.h"
#include "ui/pin/PinKeyboard.h"
#include "ui/widgets/Header.h"

using app_test::flush;
using app_test::spinUntil;

namespace replace_test {

HomeView *ReplaceTest::homeView()
{
    return qobject_cast<HomeView *>(nav().currentPage());
}

HomeController *ReplaceTest::home()
{
    return homeView() ? homeView()->controller() : nullptr;
}

QString ReplaceTest::rpc(int chainId) const
{
    return net.chain(chainId).rpcUrl();
}

send_test::TestWallet ReplaceTest::readyWallet(int chainId)
{
    const send_test::TestWallet wallet = addWallet();
    net.transferCoin(chainId, wallet.row.walletAddress, send_test::units(QStringLiteral("5")), 4);
    // This transfer uses up a nonce, so a test does not start at the wallet's first one. The
    // result is printed if it is not a hash.
    const QString used = run(WalletUtil::transferCoin(wallet.row.walletAddress, send_test::freshAddress(), wallet.key,
                                                      QStringLiteral("0.01"), rpc(chainId), chainId));
    EXPECT_TRUE(isTransactionHash(used)) << used.toStdString();
    EXPECT_TRUE(
        spinUntil([&] { return home() && home()->selectedWallet() && home()->selectedWallet()->id == wallet.row.id; }));
    return wallet;
}

QString ReplaceTest::ownFee(const QString &hash, int chainId)
{
    // Price times the gas limit, not the gas used: 21000 gas at 2000000000 wei makes
    // 42000000000000 wei, which is 0.000042 at 18 decimals.
    const QJsonObject tx = net.chain(chainId).transaction(hash);
    return held_amount::exactText(
        eth::fromQuantity(tx.value("gasPrice").toString()) * eth::fromQuantity(tx.value("gas").toString()), 18);
}

qint64 ReplaceTest::nextNonce(const send_test::TestWallet &wallet, int chainId)
{
    return run(WalletUtil::getNonce(rpc(chainId), wallet.row.walletAddress));
}

Sent ReplaceTest::sendAt(const send_test::TestWallet &wallet, const QString &value, qint64 nonce, int chainId)
{
    Sent sent{QString(), send_test::freshAddress(), value, nonce};
    eth::TxRequest request;
    request.to = eth::Address::parse(sent.to);
    request.value = eth::parseEther(value);
    request.nonce = BigInt(nonce);
    sent.hash = run(
        eth::TxSender::send(eth::JsonRpcClient(QUrl(rpc(chainId))), eth::PrivateKey::fromHex(wallet.key), chainId, request));
    // This is the chain's row id in the store, not its chain id; it stays empty when no row
    // matches.
    QString assetId;
    for (const Chain &chain : run(db->getAllChain()))
        if (chain.chainId == QString::number(chainId))
            assetId = QString::number(chain.id);
    // The nonce is added to the time so that rows stored within one millisecond still differ:
    // nonces 3 and 4 get t + 3 and t + 4.
    run(db->addTransaction(assetId, false, sent.hash, wallet.row.walletAddress, sent.to, value, QStringLiteral("0.000042"),
                           QString::number(nonce), Status::Pending, false,
                           QString::number(QDateTime::currentMSecsSinceEpoch() + nonce)));
    return sent;
}

TransactionItem *ReplaceTest::listed(const QString &hash)
{
    TransactionItem *found = nullptr;
    // The page and its items are read again on each pass, as the row may not be listed yet. The
    // result is null if it never appears.
    spinUntil([&] {
        if (homeView())
            for (TransactionItem *item : homeView()->transactionView()->items())
                if (item->row().trx.hash == hash.toLower())
                    found = item;
        return found != nullptr;
    });
    return found;
}

std::optional<TransactionModel> ReplaceTest::model(const QString &hash)
{
    TransactionItem *item = listed(hash);
    return item ? std::optional<TransactionModel>(item->row().trx) : std::nullopt;
}

QList<QStringList> ReplaceTest::state(const QString &hash)
{
    return rows(QStringLiteral("SELECT status, userAction FROM coinTrx WHERE hash = '%1'").arg(hash.toLower()));
}

QList<QStringList> ReplaceTest::coinRows()
{
    return rows(QStringLiteral("SELECT hash, fromAddress, toAddress, value, fee, nonce, status, userAction FROM coinTrx "
                               "ORDER BY id"));
}

void ReplaceTest::answerPin(const QString &pin)
{
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    // An empty PIN stands for backing out of the sheet.
    if (pin.isEmpty()) {
        click(pinSheet()->header()->backButton());
    } else {
        typePin(pin);
    }
    flush();
}

void ReplaceTest::replace(const QString &hash, ActionType action, const QString &pin)
{
    const std::optional<TransactionModel> trx = model(hash);
    ASSERT_TRUE(trx.has_value()) << "not listed: " << hash.toStdString();
    bool done = false;
    // The wrapper captures nothing and takes the task as a parameter, because parameters live in
    // the coroutine's frame while captures belong to the lambda object.
    auto running = [](QCoro::Task<void> task, bool &done) -> QCoro::Task<void> {
        co_await std::move(task);
        done = true;
    };
    // A QCoro task starts running at the call, so the PIN sheet can come up while `answerPin()`
    // waits for it. Waiting for `done` first would hold up the PIN that the task needs.
    auto task = running(action == ActionType::Cancel ? home()->cancel(*trx) : home()->speedUp(*trx), done);
    answerPin(pin);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    flush();
}

} // namespace replace_test

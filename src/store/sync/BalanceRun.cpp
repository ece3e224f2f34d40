// DBController::balanceRun: every wallet's coin and token balances on every
// listed chain, asked one after another and written as the text of a double.
#include "core/decimal/NumberText.h"
#include "core/utils/CUtil.h"
#include "core/wallet/Token.h"
#include "core/wallet/WalletUtil.h"
#include "store/DBController.h"

namespace {
QString balanceText(const QString &answer)
{
    return doubleText(CUtil::parseDouble(answer));
}
} // namespace

QCoro::Task<void> DBController::balanceRun()
{
    QPointer<DBController> self(this);
    const QList<Wallet> wallets = co_await getAllWallets();
    if (!self)
        co_return;
    const QList<Chain> chains = co_await getAllChain();
    if (!self)
        co_return;

    for (const Wallet &wallet : wallets) {
        const QString walletId = QString::number(wallet.id);
        for (const Chain &chain : chains) {
            // None when the chain cannot be asked: the stored row stays.
            const std::optional<QString> coin = co_await WalletUtil::getCoinBalance(wallet.walletAddress,
                                                                                    chain.primaryRPCUrl);
            if (!self)
                co_return;
            if (coin) {
                co_await updateBalance(QString::number(chain.id), walletId, balanceText(*coin), chain.chainId, false);
                if (!self)
                    co_return;
            }
            const QList<Token> tokens = co_await getTokensByChainID(chain.chainId);
            if (!self)
                co_return;
            for (const Token &token : tokens) {
                // The token's own decimals, read from its contract.
                const std::optional<QString> amount = co_await web3_wallet_backend::Token::getTokenBalance(
                    token.tokenContract, wallet.walletAddress, chain.primaryRPCUrl);
                if (!self)
                    co_return;
                if (!amount)
                    continue;
                co_await updateBalance(QString::number(token.id), walletId, balanceText(*amount), token.tokenChainId, true);
                if (!self)
                    co_return;
            }
        }
    }
}

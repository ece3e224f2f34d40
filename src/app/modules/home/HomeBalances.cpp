// HomeController: the first read of a selected wallet's balances on the
// selected network, when the store holds none of them (an imported wallet
// before the periodic run reached it). Read at once and bounded, and shown
// until the store holds the run's; until then the screen says they are
// being read.
#include "app/modules/home/HomeController.h"

#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/contracts/Erc20.h"
#include "core/contracts/Erc20Calls.h"
#include "core/decimal/NumberText.h"
#include "core/eth/Units.h"
#include "core/utils/CUtil.h"
#include "core/wallet/WalletUtil.h"
#include "store/DBController.h"
#include "store/rows/Token.h"

namespace {

struct ReadBalance
{
    QString assetId;
    QString text; // as the periodic run stores it
    bool isToken = false;
};

QString storedText(const QString &amount)
{
    return doubleText(CUtil::parseDouble(amount));
}

// The failure is the node's or the way to it (a rate limit, no answer, an
// HTTP error): the balance could not be read. A contract's own answer (no
// such token there) only leaves that token out, as the periodic run does.
bool couldNotAsk(const std::exception &e)
{
    const auto *rpc = dynamic_cast<const eth::RpcError *>(&e);
    if (!rpc)
        return false;
    return rpc->kind() != eth::RpcError::Kind::Node || eth::isRateLimitError(*rpc) || rpc->httpStatus() >= 500;
}

// The token's balance in whole tokens of its own decimals (18 when the
// contract does not tell them).
QCoro::Task<QString> tokenAmount(QString contract, QString holder, QString rpcUrl, eth::Deadline by)
{
    const Erc20 token(eth::Address::parse(contract), eth::boundedClient(rpcUrl, by), BigInt(0));
    const BigInt units = co_await erc20_calls::balanceOf(token.contract(), eth::Address::parse(holder));
    int places = 18;
    try {
        places = co_await erc20_calls::decimals(token.contract());
    } catch (const std::exception &e) {
        if (couldNotAsk(e))
            throw;
    }
    co_return eth::formatUnits(units, places);
}

QCoro::Task<QList<ReadBalance>> readAll(QString address, Chain chain, QList<Token> tokens, eth::Deadline by)
{
    QList<ReadBalance> read;
    const BigInt coin = co_await WalletUtil::getCoinBalanceUnits(address, chain.primaryRPCUrl, by);
    read.append({QString::number(chain.id), storedText(eth::formatUnits(coin, 18)), false});
    for (const Token &token : tokens) {
        try {
            const QString amount = co_await tokenAmount(token.tokenContract, address, chain.primaryRPCUrl, by);
            read.append({QString::number(token.id), storedText(amount), true});
        } catch (const std::exception &e) {
            if (couldNotAsk(e))
                throw;
            Log::write(QStringLiteral("Fetching Token Balance Error = ") + errorText(e));
        }
    }
    co_return read;
}

} // namespace

flows::ReadLabel HomeController::balancesLabel()
{
    return {QStringLiteral("Reading the wallet's balance."), QStringLiteral("The wallet's balance")};
}

bool HomeController::readsFor(qint64 walletId) const
{
    return m_balanceWait && m_balanceWallet == walletId && m_selectedChain
           && m_balanceChain == QString::number(m_selectedChain->id);
}

QString HomeController::readKey(qint64 walletId) const
{
    return m_selectedChain ? QStringLiteral("%1/%2").arg(walletId).arg(m_selectedChain->id) : QString();
}

bool HomeController::hasBalances(qint64 walletId) const
{
    if (!m_selectedChain)
        return false;
    return m_coinBalances.value(walletId).contains(QString::number(m_selectedChain->id))
           || m_readBalances.contains(readKey(walletId));
}

std::optional<QString> HomeController::walletTotal(qint64 walletId) const
{
    if (!m_selectedChain)
        return std::nullopt;
    if (m_coinBalances.value(walletId).contains(QString::number(m_selectedChain->id)))
        return m_walletFiatTotals.value(walletId, QStringLiteral("0"));
    const auto read = m_readBalances.constFind(readKey(walletId));
    if (read == m_readBalances.cend())
        return std::nullopt;
    // The read amounts at the prices the assets carry, as the stored total is made.
    double total = 0;
    for (const AssetsModel &asset : m_assets) {
        const QMap<QString, QString> &amounts = asset.assetType == AssetType::token ? read->tokens : read->coin;
        const auto amount = amounts.constFind(asset.id);
        if (amount != amounts.cend())
            total += CUtil::parseDouble(asset.usdValue.value_or(QString())) * CUtil::parseDouble(*amount);
    }
    return doubleText(total);
}

std::optional<QString> HomeController::readBalanceOf(const AssetsModel &asset) const
{
    if (!m_selectedWallet)
        return std::nullopt;
    const auto read = m_readBalances.constFind(readKey(m_selectedWallet->id));
    if (read == m_readBalances.cend())
        return std::nullopt;
    const QMap<QString, QString> &amounts = asset.assetType == AssetType::token ? read->tokens : read->coin;
    const auto amount = amounts.constFind(asset.id);
    if (amount == amounts.cend())
        return std::nullopt;
    return *amount;
}

QString HomeController::balanceNote(qint64 walletId) const
{
    return readsFor(walletId) ? m_balanceWait->note() : QString();
}

QString HomeController::balanceFailure(qint64 walletId) const
{
    return readsFor(walletId) ? m_balanceWait->failure() : QString();
}

void HomeController::readBalancesAgain()
{
    if (m_selectedWallet && m_selectedChain)
        async::startDetached(readBalances(*m_selectedWallet, *m_selectedChain), QStringLiteral("Home Balances"));
}

void HomeController::readBalancesIfNone()
{
    // Known only once the watch of the network delivered.
    if (!m_balancesDelivered || !m_selectedWallet || !m_selectedChain || hasBalances(m_selectedWallet->id))
        return;
    if (readsFor(m_selectedWallet->id))
        return; // under way, or it said why it could not read them
    readBalancesAgain();
}

QCoro::Task<void> HomeController::readBalances(Wallet wallet, Chain chain)
{
    auto alive = guard();
    if (!dbController())
        co_return;
    // One wallet's read at a time: the one before it goes (the run reads it).
    delete m_balanceWait.data();
    QPointer<flows::ReadWait> wait = new flows::ReadWait(this, m_homeContext, flows::ReadWait::Shown::InPlace);
    m_balanceWait = wait;
    m_balanceWallet = wallet.id;
    m_balanceChain = QString::number(chain.id);
    connect(wait, &flows::ReadWait::changed, this, [this] { update(); });
    const QList<Token> tokens = co_await dbController()->getTokensByChainID(chain.chainId);
    if (!alive || !wait)
        co_return;
    flows::ReadLabel label = balancesLabel();
    flows::Read<QList<ReadBalance>> read = [address = wallet.walletAddress, chain, tokens](eth::Deadline by) {
        return readAll(address, chain, tokens, by);
    };
    const std::optional<QList<ReadBalance>> balances = co_await flows::readUnder<QList<ReadBalance>>(wait, label, read);
    if (!alive || !balances || !wait)
        co_return; // said in place, or another wallet's read took over
    // Shown until the store holds the wallet's own, which the periodic run
    // writes: the screen writes none, so it never overwrites a newer one.
    ReadBalances brought;
    for (const ReadBalance &b : *balances)
        (b.isToken ? brought.tokens : brought.coin).insert(b.assetId, b.text);
    m_readBalances.insert(QStringLiteral("%1/%2").arg(wallet.id).arg(chain.id), brought);
    update();
}

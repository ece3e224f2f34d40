// The node wallets: the list merged by id, the balance run (unclaimed reward,
// location once per IP, BRV and BRVN balances, one wallet at a time) and the
// selection.
#include <QJsonObject>

#include <exception>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/ServiceWait.h"
#include "app/modules/node/wallets/NodeWalletList.h"
#include "app/modules/node/wallets/NodeWalletRules.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/common/Registry.h"
#include "core/decimal/NumberText.h"
#include "core/settings/InstallSettings.h"
#include "core/utils/CUtil.h"
#include "core/wallet/Token.h"
#include "core/wallet/WalletUtil.h"
#include "store/api/AppConst.h"

namespace nw = node_wallets;

namespace {

const QString kWalletLogTag = QStringLiteral("NODE_WALLET :: ");

// Built outside the coroutine: GCC 12 cannot take a braced list of temporaries in one.
QString walletIdBody(const QString &walletId)
{
    return node_api::body({{nw::kWalletId, walletId}});
}

} // namespace

const QVariantMap *NodeController::selectedNodeWallet() const
{
    if (!m_selectedId)
        return nullptr;
    const auto at = m_wallets.index.constFind(*m_selectedId);
    return at == m_wallets.index.cend() ? nullptr : &m_wallets.entries[*at];
}

void NodeController::selectNodeWallet(const QString &walletId)
{
    if (!m_wallets.index.contains(walletId))
        return;
    const bool same = m_selectedId == walletId;
    m_selectedId = walletId;
    if (same)
        emit claimHistoryRecheck(walletId);
    else
        emit claimHistoryReload(walletId);
    update();
}

QCoro::Task<void> NodeController::getNodeWallets()
{
    (void)co_await loadNodeWallets(std::nullopt); // a list that did not come is noted
}

QCoro::Task<bool> NodeController::loadNodeWallets(std::optional<eth::Deadline> by)
{
    auto alive = guard();
    const quint64 epoch = m_signInEpoch;
    const quint64 seq = ++m_listAsked;
    const NodeApi api = by ? m_api.until(*by) : m_api;
    Result result = co_await api.send(node_api::Request::GetWallets);
    // Dropped after a sign-out, and when a later request's list was applied.
    if (!alive || epoch != m_signInEpoch || seq < m_listApplied)
        co_return false;
    if (!result.status) {
        // Shown as not read (the list pane and the problem line), never as an empty list.
        const QString failure = node_wait::failureOf(result);
        Log::write(kNodeLogTag + QStringLiteral("Fetching Wallet API Error == ") + result.message + u' ' + failure);
        noteRead(OpeningRead::Wallets, failure.isEmpty() ? result.message : failure);
        co_return false;
    }
    QJsonValue data = std::exchange(result.data, QJsonValue());
    const qint64 now = nowMillis();
    ++m_mergesRunning;
    std::optional<nw::Merged> merged;
    // The merge runs on a copy of the list, off the UI thread; when another
    // answer's list replaced it meanwhile, it runs again on that one.
    for (;;) {
        const quint64 base = m_listRevision;
        const qsizetype writesSeen = m_writesDuringMerge.size();
        auto work = [list = m_wallets, data, now]() mutable { return nw::mergeAnswer(std::move(list), data, now); };
        merged = co_await async::offThread(std::move(work));
        if (!alive)
            co_return false;
        if (epoch != m_signInEpoch || seq < m_listApplied || !merged || m_listRevision == base) {
            // The balance run's writes made meanwhile stay.
            for (const int i : m_writesDuringMerge.mid(writesSeen))
                if (merged && i < merged->list.entries.size()) {
                    nw::copyAdded(merged->list.entries[i], m_wallets.entries[i]);
                    merged->list.rows[i] = node_rows::listRow(merged->list.entries[i], now);
                }
            break;
        }
    }
    async::releaseOffThread(std::move(data)); // an answer of thousands of wallets
    if (--m_mergesRunning == 0)
        m_writesDuringMerge.clear();
    if (epoch != m_signInEpoch || seq < m_listApplied)
        co_return false;
    if (!merged) {
        Log::write(kNodeLogTag + QStringLiteral("Fetching Wallet API Error == the wallets are not a list"));
        noteRead(OpeningRead::Wallets, QStringLiteral("The node service's answer holds no list"));
        co_return false;
    }
    if (merged->leftOut > 0)
        Log::write(kNodeLogTag
                   + QStringLiteral("the wallet list is cut to its first %1 entries; %2 left out")
                         .arg(nw::kMaxWallets)
                         .arg(merged->leftOut));
    m_listApplied = seq;
    takeMerged(std::move(*merged));
    m_walletsRead = true;
    noteRead(OpeningRead::Wallets, QString());
    startBalanceRun();
    co_return true;
}

void NodeController::takeMerged(nw::Merged merged)
{
    // The list before is freed on a worker: thousands of entries take a while.
    async::releaseOffThread(std::exchange(m_wallets, std::move(merged.list)));
    ++m_listRevision;
    m_activeCount = merged.counts.active;
    m_inactiveCount = merged.counts.inactive;
    m_hasUnboughtWallet = merged.counts.unbought > 0;
}

void NodeController::clearWallets()
{
    m_wallets = {};
    ++m_listRevision;
}

void NodeController::entryWritten(int index)
{
    m_wallets.rows[index] = node_rows::listRow(m_wallets.entries[index], nowMillis());
    if (m_mergesRunning > 0)
        m_writesDuringMerge.append(index);
    emit nodeWalletChanged(index);
}

void NodeController::startBalanceRun()
{
    // One run at a time: a list that arrives meanwhile gets one more run
    // after it, so no run overwrites a newer one's reads and each run ends.
    if (m_balanceRunActive) {
        m_balanceRunPending = true;
        return;
    }
    m_balanceRunActive = true;
    async::startDetached(balanceRuns(), kNodeLogTag + QStringLiteral("balances"));
}

QCoro::Task<void> NodeController::balanceRuns()
{
    auto alive = guard();
    do {
        m_balanceRunPending = false;
        try {
            co_await updateBalAndAdd(m_signInEpoch);
        } catch (const std::exception &error) {
            Log::write(kWalletLogTag + QStringLiteral("Balance Run Error = ") + errorText(error));
        }
        if (!alive)
            co_return;
    } while (m_balanceRunPending);
    m_balanceRunActive = false;
    update(); // a total not read is said so once no run reads it
}

bool NodeController::isCurrentList(quint64 epoch) const
{
    return epoch == m_signInEpoch;
}

QCoro::Task<void> NodeController::updateBalAndAdd(quint64 epoch)
{
    auto alive = guard();
    double total = 0;
    bool allRead = true; // else the total would be a part of it
    // Within a sign-in the list only grows, so an index stays the same entry.
    for (int i = 0; i < m_wallets.entries.size(); ++i) {
        // Read from the entry as it is at each step: a merged list may replace it meanwhile.
        const auto entry = [this, i]() -> const QVariantMap & { return std::as_const(m_wallets.entries)[i]; };
        const QString id = nw::textOf(entry(), nw::kWalletId);
        std::optional<QString> location;
        std::optional<double> earning;
        if (nw::isBought(entry())) {
            if (!nw::has(entry(), nw::kLocation)) {
                location = co_await getAddress(nw::textOf(entry(), nw::kNodeIp));
                if (!alive || !isCurrentList(epoch))
                    co_return;
            }
            earning = co_await getBalance(id);
            if (!alive || !isCurrentList(epoch))
                co_return;
            if (earning)
                total += *earning;
            else
                allRead = false;
        }
        const QString address = nw::textOf(entry(), nw::kWalletAddress);
        const std::optional<QString> brv = co_await updateWalletBalance(Coins::BRV, address);
        if (!alive || !isCurrentList(epoch))
            co_return;
        const std::optional<QString> brvn = co_await updateWalletBalance(Coins::BRVN, address);
        if (!alive || !isCurrentList(epoch))
            co_return;
        // The wallet's four values at once: its row, and nothing else, is
        // drawn again. A value not read keeps what the entry had.
        QVariantMap &written = m_wallets.entries[i];
        if (location)
            written.insert(nw::kLocation, *location);
        if (earning)
            written.insert(nw::kBalance, doubleText(*earning));
        if (brv)
            written.insert(nw::kBalBrv, *brv);
        if (brvn)
            written.insert(nw::kBalBrvn, *brvn);
        entryWritten(i);
        update();
        // Nothing selected: the first entry. Else the selected one again,
        // which looks for new rows of its claim history once per run.
        if (!m_selectedId || *m_selectedId == id)
            selectNodeWallet(id);
    }
    if (allRead)
        m_totalUnclaimed = total;
    update();
}

QCoro::Task<std::optional<QString>> NodeController::updateWalletBalance(Coins coin, QString address)
{
    auto alive = guard();
    try {
        if (!m_chain)
            throw std::runtime_error("no network yet");
        const QString rpcUrl = m_chain->primaryRPCUrl;
        std::optional<QString> balance;
        if (coin == Coins::BRV) {
            balance = co_await WalletUtil::getCoinBalance(address, rpcUrl);
        } else if (coin == Coins::BRVN) {
            const QString contract = InstallSettings::instance().nodeTokenContract();
            balance = co_await web3_wallet_backend::Token::getTokenBalance(contract, address, rpcUrl, 18);
        }
        if (!alive)
            co_return std::nullopt;
        co_return balance;
    } catch (const std::exception &error) {
        Log::write(kWalletLogTag + QStringLiteral("Balance Error = ") + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<double>> NodeController::getBalance(QString walletId)
{
    auto alive = guard();
    const QString body = walletIdBody(walletId);
    const Result result = co_await m_api.send(node_api::Request::KeyUnclaimedEarning, QStringList(), body);
    if (!alive)
        co_return std::nullopt;
    if (!result.status) {
        Log::write(kNodeLogTag + QStringLiteral("Unclaimed Earning Error == ") + result.message);
        co_return std::nullopt;
    }
    co_return CUtil::parseDouble(result.data.toVariant());
}

QCoro::Task<QString> NodeController::getAddress(QString ip)
{
    if (m_locations.contains(ip))
        co_return m_locations.value(ip);
    // The IP service hears only of IP addresses; anything else is shown as it came.
    if (!nw::isIpAddress(ip))
        co_return ip;
    ApiService *api = Registry::find<ApiService>();
    if (!api)
        co_return ip;
    auto alive = guard();
    const std::optional<QJsonValue> answer = co_await api->getRequest(AppConst::ipInfoUrl(ip), ApiService::AnswerLog::Shown,
                                                                      nw::kMaxLocationBytes);
    const QString location = nw::locationOf(answer, ip);
    if (alive)
        m_locations.insert(ip, location);
    co_return location;
}

// DBController::updateTrxData and its fetchers: every wallet's history on the
// own network's explorer and the Polygon explorer. A list is read into its
// rows on worker threads and stored in one transaction through
// importCompanions, which matches stored rows (the user's own sends among
// them) as addTransaction does and writes only new or changed rows.
#include <QJsonArray>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "store/DBController.h"
#include "store/api/ApiService.h"
#include "store/api/AppConst.h"
#include "store/sync/HistoryStore.h"

namespace {

const QString kOwnMain = QStringLiteral("9898");
const QString kOwnTest = QStringLiteral("98098");
const QString kPolygon = QStringLiteral("137");

// The explorer's answer for a list. An address or contract that AppConst
// refused never reaches the wire: the list is skipped (the run goes on).
struct ListAnswer {
    bool skipped = false;
    std::optional<QJsonValue> body;
};

QCoro::Task<ListAnswer> fetchList(QPointer<ApiService> api, QString url)
{
    if (url.isEmpty()) {
        Log::write(QStringLiteral("Trx Import Error == invalid address or contract, list skipped"));
        ListAnswer skipped;
        skipped.skipped = true;
        co_return skipped;
    }
    ListAnswer answer;
    answer.body = co_await api->getRequest(url);
    co_return answer;
}

} // namespace

QCoro::Task<void> DBController::updateTrxData()
{
    QPointer<DBController> self(this);
    const QList<AssetsModel> assets = co_await getAssetsList();
    if (!self)
        co_return;
    const QList<Wallet> wallets = co_await getAllWallets();
    if (!self)
        co_return;

    for (const Wallet &wallet : wallets) {
        const QString &address = wallet.walletAddress;
        for (const AssetsModel &asset : assets) {
            const bool own = asset.chainId == kOwnMain || asset.chainId == kOwnTest;
            const bool polygon = asset.chainId == kPolygon;
            const bool token = asset.assetType == AssetType::token;
            if (own && !token)
                co_await getCoinTrX(asset.id, address);
            else if (own)
                co_await getTokenTrX(asset.id, address, asset.contractAddress);
            else if (polygon && !token)
                co_await getMATICTrX(asset.id, address);
            else if (polygon)
                co_await getMATICTokenTrX(asset.id, address, asset.contractAddress);
            if (!self)
                co_return;
        }
    }
}

QCoro::Task<void> DBController::getCoinTrX(QString assetId, QString address)
{
    QPointer<DBController> self(this);
    const QString url = AppConst::getCoinTransaction(address);
    const ListAnswer answer = co_await fetchList(api(), url);
    if (!self || answer.skipped)
        co_return;
    co_await history::storeList(self, assetId, false, history::ownList(answer.body), history::ownCoinItem);
}

QCoro::Task<void> DBController::getTokenTrX(QString assetId, QString address, QString contract)
{
    QPointer<DBController> self(this);
    const QString url = AppConst::getTokenTransaction(address, contract);
    const ListAnswer answer = co_await fetchList(api(), url);
    if (!self || answer.skipped)
        co_return;
    const QJsonArray items = history::ownList(answer.body);
    for (const QJsonValue element : items) { // a copy: it lives across the co_await below
        // A tx_hash that is no transaction hash never reaches the detail URL
        // (AppConst refuses it), and storeItem() skips its item.
        const QString txHash = history::ownTokenHash(element);
        const std::optional<history::TrxDetail> detail = co_await getTrXDetail(txHash);
        if (!self)
            co_return;
        co_await history::storeItem(self, assetId, true, history::ownTokenItem(element, detail));
        if (!self)
            co_return;
    }
}

QCoro::Task<std::optional<history::TrxDetail>> DBController::getTrXDetail(QString hash)
{
    const QString kError = QStringLiteral("Transaction Detail Error == ");
    QPointer<ApiService> api = this->api();
    const QString url = AppConst::getTrxDetail(hash);
    if (url.isEmpty()) {
        Log::write(kError + QStringLiteral("not a transaction hash"));
        co_return std::nullopt;
    }
    const std::optional<QJsonValue> body = co_await api->getRequest(url);
    try {
        co_return history::trxDetail(body);
    } catch (const std::exception &error) {
        Log::write(kError + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<void> DBController::getMATICTrX(QString assetId, QString address)
{
    QPointer<DBController> self(this);
    const QString url = AppConst::getMATICTrx(address);
    const ListAnswer answer = co_await fetchList(api(), url);
    if (!self || answer.skipped)
        co_return;
    co_await history::storeList(self, assetId, false, history::polygonList(answer.body), history::polygonCoinItem);
}

QCoro::Task<void> DBController::getMATICTokenTrX(QString assetId, QString address, QString contract)
{
    Log::write(QStringLiteral("Polygon ERC20 AssetID == ") + assetId + QStringLiteral(" and Contract Address == ") + contract);
    QPointer<DBController> self(this);
    const QString url = AppConst::getMATICTokenTrx(address, contract);
    const ListAnswer answer = co_await fetchList(api(), url);
    if (!self || answer.skipped)
        co_return;
    const QJsonArray items = history::polygonList(answer.body);
    // An unreadable item ends only this list.
    try {
        co_await history::storeList(self, assetId, true, items, history::polygonTokenItem);
    } catch (const std::exception &error) {
        Log::write(QStringLiteral("Polygon ERC20 Trx Error == ") + errorText(error));
    }
}

// DBController::updateTrxData: every wallet's history on the own network's
// explorer and the Polygon explorer. Each list is fetched and read into its
// rows (store/sync/HistoryFetch), then stored here in one transaction through
// importCompanions, which matches stored rows (the user's own sends among
// them) as addTransaction does and writes only new or changed rows.
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "store/DBController.h"
#include "store/sync/HistoryFetch.h"

namespace {

const QString kOwnMain = QStringLiteral("9898");
const QString kOwnTest = QStringLiteral("98098");
const QString kPolygon = QStringLiteral("137");

// Stores the rows a fetch hands back (a failing store is logged, the run goes
// on), then throws the error that ended the list, if any.
template <typename Row>
QCoro::Task<void> importList(QPointer<DBController> controller, QCoro::Task<history::Fetched<Row>> fetch)
{
    history::Fetched<Row> fetched = co_await std::move(fetch);
    if (!controller)
        co_return;
    if (!fetched.rows.isEmpty()) {
        try {
            co_await controller->importCompanions(std::move(fetched.rows));
        } catch (const std::exception &error) {
            Log::write(QStringLiteral("Store Transaction Error == ") + errorText(error));
        }
    }
    if (fetched.error)
        std::rethrow_exception(fetched.error);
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
                co_await importList(self, history::fetchOwnCoins(api(), asset.id, address));
            else if (own)
                co_await importList(self, history::fetchOwnTokens(api(), asset.id, address, asset.contractAddress));
            else if (polygon && !token)
                co_await importList(self, history::fetchPolygonCoins(api(), asset.id, address));
            else if (polygon)
                co_await importList(self, history::fetchPolygonTokens(api(), asset.id, address, asset.contractAddress));
            if (!self)
                co_return;
        }
    }
}

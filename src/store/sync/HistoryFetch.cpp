#include "store/sync/HistoryFetch.h"

#include <QThreadPool>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "store/TrxCompanions.h"
#include "store/api/ApiService.h"
#include "store/api/AppConst.h"

namespace history {

namespace {

// What was read from a list: the rows to store, why items were skipped, and
// the error of an element that could not be read at all.
template <typename Row>
struct ReadList
{
    QList<Row> rows;
    QStringList skipped;
    std::exception_ptr error;
};

template <typename Row>
void keep(ReadList<Row> &list, const QString &assetId, const Item &item)
{
    const QString why = refusal(item);
    if (why.isEmpty())
        list.rows.append(trx_companions::ofImported<Row>(assetId, item));
    else
        list.skipped.append(why);
}

// Reads the elements [begin, end) in order, up to the first one that cannot
// be read.
template <typename Row>
ReadList<Row> readBlock(const QJsonArray &elements, qsizetype begin, qsizetype end, ReadItem read, const QString &assetId)
{
    ReadList<Row> block;
    block.rows.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i) {
        try {
            keep(block, assetId, read(elements.at(i)));
        } catch (...) {
            block.error = std::current_exception();
            break;
        }
    }
    return block;
}

// The hand-back: the skipped items go to the log, the rows and the error to
// the caller.
template <typename Row>
Fetched<Row> handBack(ReadList<Row> list)
{
    for (const QString &why : std::as_const(list.skipped))
        Log::write(QStringLiteral("Trx Import Error == ") + why + QStringLiteral(", item skipped"));
    return Fetched<Row>{std::move(list.rows), list.error};
}

QCoro::Task<std::optional<QJsonValue>> request(QPointer<ApiService> api, QString url)
{
    if (!api)
        throw std::runtime_error("The HTTP client of the history import is gone");
    co_return co_await api->getRequest(url);
}

using ListOf = QJsonArray (*)(const std::optional<QJsonValue> &);

// The request and the list in its answer; none when the list is skipped.
QCoro::Task<std::optional<QJsonArray>> fetchElements(QPointer<ApiService> api, QString url, ListOf listOf)
{
    if (url.isEmpty()) {
        Log::write(QStringLiteral("Trx Import Error == invalid address or contract, list skipped"));
        co_return std::nullopt;
    }
    const std::optional<QJsonValue> body = co_await request(api, url);
    co_return listOf(body);
}

// The fetch of every list whose elements read on their own.
template <typename Row>
QCoro::Task<Fetched<Row>> fetchList(QPointer<ApiService> api, QString url, ListOf listOf, ReadItem read, QString assetId)
{
    std::optional<QJsonArray> elements = co_await fetchElements(api, url, listOf);
    if (!elements)
        co_return Fetched<Row>{};
    co_return co_await readElements<Row>(std::move(*elements), read, assetId);
}

// Fee and nonce of one own-network transaction; none (logged) on failure.
QCoro::Task<std::optional<TrxDetail>> fetchDetail(QPointer<ApiService> api, QString hash)
{
    const QString kError = QStringLiteral("Transaction Detail Error == ");
    const QString url = AppConst::getTrxDetail(hash);
    if (url.isEmpty()) {
        Log::write(kError + QStringLiteral("not a transaction hash"));
        co_return std::nullopt;
    }
    const std::optional<QJsonValue> body = co_await request(api, url);
    try {
        co_return trxDetail(body);
    } catch (const std::exception &error) {
        Log::write(kError + errorText(error));
    }
    co_return std::nullopt;
}

} // namespace

// A long history is read off the UI thread, on every core: a few blocks per
// worker (they even out blocks that take longer), each started at once and
// awaited here, so no worker waits for another. The rows are kept in list
// order up to the first element that could not be read, as a reading one by
// one would stop there.
template <typename Row>
QCoro::Task<Fetched<Row>> readElements(QJsonArray elements, ReadItem read, QString assetId)
{
    const qsizetype count = elements.size();
    const qsizetype blocks = std::max<qsizetype>(1, std::min<qsizetype>(count, async::workPool()->maxThreadCount() * 4));
    std::vector<QCoro::Task<ReadList<Row>>> parts;
    parts.reserve(blocks);
    for (qsizetype block = 0; block < blocks; ++block) {
        const qsizetype begin = block * count / blocks;
        const qsizetype end = (block + 1) * count / blocks;
        auto work = [elements, begin, end, read, assetId] { return readBlock<Row>(elements, begin, end, read, assetId); };
        parts.push_back(async::offThread(std::move(work)));
    }
    ReadList<Row> list;
    list.rows.reserve(count);
    for (QCoro::Task<ReadList<Row>> &task : parts) {
        ReadList<Row> part = co_await std::move(task); // every block is awaited, even after an error
        if (list.error)
            continue;
        list.rows.append(std::move(part.rows));
        list.skipped.append(std::move(part.skipped));
        list.error = part.error;
    }
    co_return handBack(std::move(list));
}

template QCoro::Task<Fetched<CoinTrxCompanion>> readElements(QJsonArray, ReadItem, QString);
template QCoro::Task<Fetched<TokenTrxCompanion>> readElements(QJsonArray, ReadItem, QString);

QCoro::Task<Fetched<CoinTrxCompanion>> fetchOwnCoins(QPointer<ApiService> api, QString assetId, QString address)
{
    return fetchList<CoinTrxCompanion>(std::move(api), AppConst::getCoinTransaction(address), ownList, ownCoinItem,
                                       std::move(assetId));
}

QCoro::Task<Fetched<TokenTrxCompanion>> fetchOwnTokens(QPointer<ApiService> api, QString assetId, QString address,
                                                       QString contract)
{
    const std::optional<QJsonArray> elements = co_await fetchElements(api, AppConst::getTokenTransaction(address, contract),
                                                                      ownList);
    ReadList<TokenTrxCompanion> list;
    if (!elements)
        co_return handBack(std::move(list));
    // One item at a time: each waits for its transaction's detail, a request
    // of its own, so only the head of a longer list is read.
    const qsizetype count = std::min<qsizetype>(elements->size(), kMaxOwnTokenItems);
    if (elements->size() > count)
        Log::write(QStringLiteral("Trx Import Error == the token list has %1 items, the first %2 are read")
                       .arg(elements->size())
                       .arg(count));
    for (qsizetype i = 0; i < count; ++i) {
        const QJsonValue element = elements->at(i); // a copy: it lives across the co_await below
        try {
            // A tx_hash that is no transaction hash never reaches the detail
            // URL (AppConst refuses it), and its item is skipped.
            const std::optional<TrxDetail> detail = co_await fetchDetail(api, ownTokenHash(element));
            keep(list, assetId, ownTokenItem(element, detail));
        } catch (...) {
            list.error = std::current_exception();
            break;
        }
    }
    co_return handBack(std::move(list));
}

QCoro::Task<Fetched<CoinTrxCompanion>> fetchPolygonCoins(QPointer<ApiService> api, QString assetId, QString address)
{
    return fetchList<CoinTrxCompanion>(std::move(api), AppConst::getMATICTrx(address), polygonList, polygonCoinItem,
                                       std::move(assetId));
}

QCoro::Task<Fetched<TokenTrxCompanion>> fetchPolygonTokens(QPointer<ApiService> api, QString assetId, QString address,
                                                           QString contract)
{
    Log::write(QStringLiteral("Polygon ERC20 AssetID == ") + assetId + QStringLiteral(" and Contract Address == ")
               + contract);
    Fetched<TokenTrxCompanion> fetched = co_await fetchList<TokenTrxCompanion>(
        api, AppConst::getMATICTokenTrx(address, contract), polygonList, polygonTokenItem, assetId);
    // An unreadable item ends only this list.
    if (fetched.error) {
        try {
            std::rethrow_exception(std::exchange(fetched.error, nullptr));
        } catch (const std::exception &error) {
            Log::write(QStringLiteral("Polygon ERC20 Trx Error == ") + errorText(error));
        }
    }
    co_return fetched;
}

} // namespace history

#include "store/sync/HistoryStore.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <exception>

#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "store/DBController.h"
#include "store/TrxCompanions.h"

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
ReadList<Row> readBlock(const QJsonArray &elements, qsizetype begin, qsizetype end, ReadItem read,
                        const QString &assetId)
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

// The elements are read into their rows on every core, a block of them per
// task, then kept in list order up to the first one that could not be read,
// as a reading one by one would stop there.
template <typename Row>
ReadList<Row> readList(const QJsonArray &elements, ReadItem read, const QString &assetId)
{
    const qsizetype count = elements.size();
    // A few blocks per core even out blocks that take longer.
    const qsizetype blocks = std::min<qsizetype>(count, QThreadPool::globalInstance()->maxThreadCount() * 4);
    if (blocks <= 1)
        return readBlock<Row>(elements, 0, count, read, assetId);
    QList<ReadList<Row>> parts(blocks);
    ReadList<Row> *const first = parts.data();
    QtConcurrent::blockingMap(parts, [&elements, read, &assetId, first, count, blocks](ReadList<Row> &part) {
        const qsizetype block = &part - first;
        part = readBlock<Row>(elements, block * count / blocks, (block + 1) * count / blocks, read, assetId);
    });
    ReadList<Row> list;
    list.rows.reserve(count);
    for (ReadList<Row> &part : parts) {
        list.rows.append(std::move(part.rows));
        list.skipped.append(std::move(part.skipped));
        if (part.error) {
            list.error = part.error;
            break;
        }
    }
    return list;
}

template <typename Row>
QCoro::Task<void> store(QPointer<DBController> controller, ReadList<Row> list)
{
    for (const QString &why : std::as_const(list.skipped))
        Log::write(QStringLiteral("Trx Import Error == ") + why + QStringLiteral(", item skipped"));
    if (list.rows.isEmpty() || !controller)
        co_return;
    try {
        co_await controller->importCompanions(std::move(list.rows));
    } catch (const std::exception &error) {
        Log::write(QStringLiteral("Store Transaction Error == ") + errorText(error));
    }
}

template <typename Row>
QCoro::Task<void> storeRows(QPointer<DBController> controller, QString assetId, QJsonArray elements, ReadItem read)
{
    // A long history is read off the UI thread; only the store runs on it.
    auto work = [elements, read, assetId] { return readList<Row>(elements, read, assetId); };
    ReadList<Row> list = co_await async::offThread(std::move(work));
    if (!controller)
        co_return;
    const std::exception_ptr error = list.error;
    co_await store(controller, std::move(list));
    if (error)
        std::rethrow_exception(error);
}

template <typename Row>
QCoro::Task<void> storeOne(QPointer<DBController> controller, QString assetId, Item item)
{
    ReadList<Row> list;
    keep(list, assetId, item);
    co_await store(controller, std::move(list));
}

} // namespace

QCoro::Task<void> storeList(QPointer<DBController> controller, QString assetId, bool isToken, QJsonArray elements,
                            ReadItem read)
{
    if (isToken)
        return storeRows<TokenTrxCompanion>(controller, std::move(assetId), std::move(elements), read);
    return storeRows<CoinTrxCompanion>(controller, std::move(assetId), std::move(elements), read);
}

QCoro::Task<void> storeItem(QPointer<DBController> controller, QString assetId, bool isToken, Item item)
{
    if (isToken)
        return storeOne<TokenTrxCompanion>(controller, std::move(assetId), std::move(item));
    return storeOne<CoinTrxCompanion>(controller, std::move(assetId), std::move(item));
}

} // namespace history

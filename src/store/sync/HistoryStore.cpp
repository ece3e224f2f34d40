#include "store/sync/HistoryStore.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <exception>

#include "core/common/Async.h"
#include "core/common/Log.h"
#include "store/DBController.h"
#include "store/sync/SyncSupport.h"

namespace history {

namespace {

// What was read from a list: the items to store, why others were skipped,
// and the error of an element that could not be read at all.
struct ReadList
{
    QList<Item> items;
    QStringList skipped;
    std::exception_ptr error;
};

void keep(ReadList &list, Item item)
{
    const QString why = refusal(item);
    if (why.isEmpty())
        list.items.append(std::move(item));
    else
        list.skipped.append(why);
}

// Reads the elements [begin, end) in order, up to the first one that cannot
// be read.
ReadList readBlock(const QJsonArray &elements, qsizetype begin, qsizetype end, ReadItem read)
{
    ReadList block;
    block.items.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i) {
        try {
            keep(block, read(elements.at(i)));
        } catch (...) {
            block.error = std::current_exception();
            break;
        }
    }
    return block;
}

// The elements are read on every core, a block of them per task, then kept
// in list order up to the first one that could not be read, as a reading one
// by one would stop there.
ReadList readList(const QJsonArray &elements, ReadItem read)
{
    const qsizetype count = elements.size();
    // A few blocks per core even out blocks that take longer.
    const qsizetype blocks = std::min<qsizetype>(count, QThreadPool::globalInstance()->maxThreadCount() * 4);
    if (blocks <= 1)
        return readBlock(elements, 0, count, read);
    QList<ReadList> parts(blocks);
    ReadList *const first = parts.data();
    QtConcurrent::blockingMap(parts, [&elements, read, first, count, blocks](ReadList &part) {
        const qsizetype block = &part - first;
        part = readBlock(elements, block * count / blocks, (block + 1) * count / blocks, read);
    });
    ReadList list;
    list.items.reserve(count);
    for (ReadList &part : parts) {
        list.items.append(std::move(part.items));
        list.skipped.append(std::move(part.skipped));
        if (part.error) {
            list.error = part.error;
            break;
        }
    }
    return list;
}

QCoro::Task<void> store(QPointer<DBController> controller, QString assetId, bool isToken, ReadList list)
{
    for (const QString &why : std::as_const(list.skipped))
        Log::write(QStringLiteral("Trx Import Error == ") + why + QStringLiteral(", item skipped"));
    if (list.items.isEmpty() || !controller)
        co_return;
    try {
        co_await controller->importTransactions(assetId, isToken, list.items);
    } catch (const std::exception &error) {
        Log::write(QStringLiteral("Store Transaction Error == ") + sync_support::errorText(error));
    }
}

} // namespace

QCoro::Task<void> storeList(QPointer<DBController> controller, QString assetId, bool isToken, QJsonArray elements,
                            ReadItem read)
{
    // A long history is read off the UI thread; only the store runs on it.
    auto work = [elements, read] { return readList(elements, read); };
    const ReadList list = co_await async::offThread(std::move(work));
    if (!controller)
        co_return;
    co_await store(controller, assetId, isToken, list);
    if (list.error)
        std::rethrow_exception(list.error);
}

QCoro::Task<void> storeItem(QPointer<DBController> controller, QString assetId, bool isToken, Item item)
{
    ReadList list;
    keep(list, std::move(item));
    co_await store(controller, assetId, isToken, list);
}

} // namespace history

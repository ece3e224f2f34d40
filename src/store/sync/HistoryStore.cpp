#include "store/sync/HistoryStore.h"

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

ReadList readList(const QJsonArray &elements, ReadItem read)
{
    ReadList list;
    try {
        for (const QJsonValue &element : elements)
            keep(list, read(element));
    } catch (...) {
        list.error = std::current_exception();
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

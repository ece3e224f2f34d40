#include "store/sync/HistoryStore.h"

#include <QtConcurrent/QtConcurrentMap>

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

// One element read: its item, or why it could not be read.
struct ReadOne
{
    Item item;
    std::exception_ptr error;
};

// The elements are read on every core, then kept in list order up to the
// first one that could not be read, as a reading one by one would stop there.
ReadList readList(const QJsonArray &elements, ReadItem read)
{
    // Filled in place: a mapped result list would copy every item once more.
    QList<ReadOne> outcomes(elements.size());
    ReadOne *const first = outcomes.data();
    QtConcurrent::blockingMap(outcomes, [&elements, read, first](ReadOne &one) {
        try {
            one.item = read(elements.at(&one - first));
        } catch (...) {
            one.error = std::current_exception();
        }
    });
    ReadList list;
    list.items.reserve(outcomes.size());
    for (ReadOne &one : outcomes) {
        if (one.error) {
            list.error = one.error;
            break;
        }
        keep(list, std::move(one.item));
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

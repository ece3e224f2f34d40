#pragma once
// Storing what the history fetchers read: a whole explorer list, read on a
// worker thread and stored in one transaction, or one item. Items that fail
// their check (history::refusal) are logged as "Trx Import Error == ..." and
// skipped; a store that fails is logged as "Store Transaction Error == ..."
// and does not stop the run.
#include <QCoroTask>
#include <QJsonArray>
#include <QPointer>
#include <QString>

#include "store/sync/HistoryItems.h"

class DBController;

namespace history {

using ReadItem = Item (*)(const QJsonValue &);

// Reads every element with `read` off the UI thread, then stores the items
// through DBController::importCompanions. An element that cannot be read
// ends the list: the items before it are stored, then its error is thrown.
QCoro::Task<void> storeList(QPointer<DBController> controller, QString assetId, bool isToken, QJsonArray elements,
                            ReadItem read);

QCoro::Task<void> storeItem(QPointer<DBController> controller, QString assetId, bool isToken, Item item);

} // namespace history

#pragma once
// The history fetchers: one explorer list of one address (and contract) per
// call, read into the rows to store and handed back; the caller stores them
// (DBController::updateTrxData). All four share one fetch: the request, the
// list in its answer, the reading on worker threads and the hand-back. An
// address or contract that AppConst refuses never reaches the wire: the list
// is skipped and logged. Items that fail their check (history::refusal) are
// logged as "Trx Import Error == ..." and left out. No answer, or an answer
// without its list, throws ImportError.
#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <exception>

#include "store/rows/TrxRows.h"
#include "store/sync/HistoryItems.h"

class ApiService;

namespace history {

// What a fetch hands back: the rows of the items that passed their check, in
// list order, and the error of the element that ended the list when one could
// not be read (the rows before it are kept).
template <typename Row>
struct Fetched
{
    QList<Row> rows;
    std::exception_ptr error;
};

// The own network's explorer: coin transactions, and token transfers (each
// with the fee and nonce of its transaction's detail, fetched one by one in
// list order; a failed detail gives "0" for both). Of a token list longer
// than kMaxOwnTokenItems only its head is read (the explorer lists the newest
// first); the rest is left out, logged, and its stored rows stay as they are.
inline constexpr qsizetype kMaxOwnTokenItems = 200;
[[nodiscard]] QCoro::Task<Fetched<CoinTrxCompanion>> fetchOwnCoins(QPointer<ApiService> api, QString assetId,
                                                                   QString address);
[[nodiscard]] QCoro::Task<Fetched<TokenTrxCompanion>> fetchOwnTokens(QPointer<ApiService> api, QString assetId,
                                                                     QString address, QString contract);
// The Polygon explorer. An unreadable token transfer is logged as
// "Polygon ERC20 Trx Error == ..." and ends only its list: its fetch hands
// back no error.
[[nodiscard]] QCoro::Task<Fetched<CoinTrxCompanion>> fetchPolygonCoins(QPointer<ApiService> api, QString assetId,
                                                                       QString address);
[[nodiscard]] QCoro::Task<Fetched<TokenTrxCompanion>> fetchPolygonTokens(QPointer<ApiService> api, QString assetId,
                                                                         QString address, QString contract);

using ReadItem = Item (*)(const QJsonValue &);

// The reading step of the fetch: every element read with `read` into a row,
// on every core and off the UI thread, in list order up to the first element
// that cannot be read. Row is CoinTrxCompanion or TokenTrxCompanion.
template <typename Row>
[[nodiscard]] QCoro::Task<Fetched<Row>> readElements(QJsonArray elements, ReadItem read, QString assetId);

} // namespace history

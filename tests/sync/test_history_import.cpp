// The history import against fake explorers: what each list stores, the
// order of requests, matching with the user's own sends, and failures.
#include <QFile>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "SyncFixture.h"
#include "core/common/Async.h"
#include "store/sync/HistoryFetch.h"

using testing_support::HttpFake;
using testing_support::LogCapture;

namespace {

const QString kA = QStringLiteral("0x1111111111111111111111111111111111111111");
const QString kB = QStringLiteral("0x2222222222222222222222222222222222222222");
const QString kOwnToken = QStringLiteral("0x00000000000000000000000000000000000000a1");
const QString kPolyToken = QStringLiteral("0x00000000000000000000000000000000000000b2");

// Gives a hash of full length, 0x and 64 equal digits, so it passes the import's hash check and is
// easy to tell apart in a failure message.
QString hashOf(char digit)
{
    return QStringLiteral("0x") + QString(64, QLatin1Char(digit));
}

// The own explorer wraps an address in an object under "hash"; the Polygon API gives it as plain
// text.
QJsonObject ref(const QString &address)
{
    return QJsonObject{{"hash", address}};
}

// One coin item of the own explorer. The fee of 21000000000000 wei is stored as 0.000021, and the
// time as 1704067200000 milliseconds. `status` is the explorer's word: the tests expect "ok" to be
// stored as 1 and "error" as 3.
QJsonObject ownCoin(const QString &hash, const QString &from, const QString &to, const char *wei, const char *status)
{
    return QJsonObject{{"hash", hash},
                       {"from", ref(from)},
                       {"to", ref(to)},
                       {"value", wei},
                       {"fee", QJsonObject{{"type", "actual"}, {"value", "21000000000000"}}},
                       {"nonce", 5},
                       {"status", status},
                       {"timestamp", "2024-01-01T00:00:00.000000Z"}};
}

// Carries neither fee nor nonce, so the import has to ask for the transaction's detail to fill
// those two columns. A test that lists such an item also routes the detail, unless it is about the
// detail failing.
QJsonObject ownTransfer(const QString &hash, const QString &from, const QString &to, const char *wei)
{
    return QJsonObject{{"tx_hash", hash},
                       {"from", ref(from)},
                       {"to", ref(to)},
                       {"total", QJsonObject{{"decimals", "18"}, {"value", wei}}},
                       {"timestamp", "2024-01-02T00:00:00Z"}};
}

// Numbers come as text and the time in seconds, stored as 1700000000000 milliseconds. No fee is
// given: it is gas times price, 21000 * 30000000000 = 630000000000000 wei, stored as 0.00063. Gas
// limit and gas used are equal here, so these items cannot show which of the two the import takes.
QJsonObject polygonItem(const QString &hash, const QString &from, const QString &to, const char *wei)
{
    return QJsonObject{{"hash", hash},
                       {"from", from},
                       {"to", to},
                       {"value", wei},
                       {"gas", "21000"},
                       {"gasUsed", "21000"},
                       {"gasPrice", "30000000000"},
                       {"nonce", "2"},
                       {"isError", "0"},
                       {"timeStamp", "1700000000"}};
}

// The null in next_page_params marks the page as the last one.
QJsonObject items(const QJsonArray &list)
{
    return QJsonObject{{"items", list}, {"next_page_params", QJsonValue::Null}};
}

// Sets up one token on each of the two chains and an empty answer for the lists of both wallets,
// so a test routes only what it is about. Wallets are not added here: a run without them is a case
// of its own.
class HistoryImportTest : public sync_test::SyncTest
{
protected:
    QString ownTokenId;
    QString polyTokenId;

    void SetUp() override
    {
        // Comes first, since the controller that adds the tokens is made in it.
        start();
        run(controller->addToken(QStringLiteral("Own"), QStringLiteral("OWN"), std::nullopt, 18, kOwnToken,
                                 QStringLiteral("9898")));
        run(controller->addToken(QStringLiteral("Poly"), QStringLiteral("PTK"), std::nullopt, 18, kPolyToken,
                                 QStringLiteral("137")));
        // The ids are read back as text because the tests compare them with the text columns of
        // rows().
        ownTokenId = rows(QStringLiteral("SELECT id FROM token WHERE tokenContract = ?"), {kOwnToken})[0][0];
        polyTokenId = rows(QStringLiteral("SELECT id FROM token WHERE tokenContract = ?"), {kPolyToken})[0][0];
        // Every list empty unless a test routes it.
        for (const QString &w : {kA, kB}) {
            http.route(QStringLiteral("/api/v2/addresses/%1/transactions").arg(w), HttpFake::Reply::json(items({})));
            http.route(QStringLiteral("/api/v2/addresses/%1/token-transfers").arg(w), HttpFake::Reply::json(items({})));
        }
        routePolygon({}, {});
    }

    // The Polygon account API answers both actions on one path.
    void routePolygon(QJsonArray coins, QJsonArray tokens)
    {
        // A later call replaces the route, which is how a test swaps the empty lists from SetUp()
        // for its own. Any action other than "tokentx" gets the coin list.
        http.route(QStringLiteral("/api"), [coins, tokens](const HttpFake::Request &r) {
            const QUrlQuery q(r.query);
            const bool tokenList = q.queryItemValue(QStringLiteral("action")) == QLatin1String("tokentx");
            return HttpFake::Reply::json(QJsonObject{{"status", "1"}, {"result", tokenList ? tokens : coins}});
        });
    }

    QString coinAssetId(const char *chainId)
    {
        return rows(QStringLiteral("SELECT id FROM chain WHERE chainId = ?"), {QString::fromLatin1(chainId)})[0][0];
    }

    // Ordered by id, the order of insertion, so comparing whole lists also checks the order in
    // which the import stored them.
    QList<QStringList> coinRows()
    {
        return rows(QStringLiteral("SELECT assetId, hash, fromAddress, toAddress, value, fee, nonce, status, userAction, "
                                   "isNotified, createdAT FROM coinTrx ORDER BY id"));
    }
    QList<QStringList> tokenRows()
    {
        return rows(QStringLiteral("SELECT assetId, hash, fromAddress, toAddress, value, fee, nonce, status, userAction, "
                                   "isNotified, createdAT FROM tokenTrx ORDER BY id"));
    }

    // The requests in the order they arrived. Both Polygon lists share the path /api, so these are
    // shown by their action, "txlist" or "tokentx", to keep them apart.
    QStringList paths() const
    {
        QStringList out;
        for (const auto &r : http.requests())
            out << (r.path == QLatin1String("/api") ? QUrlQuery(r.query).queryItemValue(QStringLiteral("action")) : r.path);
        return out;
    }
};

} // namespace

// One wallet with items in all four lists, followed from the answers to the stored columns. Both
// chains' items end up in the same two tables, told apart by the asset id.
TEST_F(HistoryImportTest, StoresEveryListOfEveryAssetInOrder)
{
    addWallet(kA);
    http.route(QStringLiteral("/api/v2/addresses/%1/transactions").arg(kA),
               HttpFake::Reply::json(items({ownCoin(hashOf('1'), kA, kB, "1500000000000000000", "ok"),
                                            ownCoin(hashOf('2'), kB, kA, "0", "error")})));
    http.route(QStringLiteral("/api/v2/addresses/%1/token-transfers").arg(kA),
               HttpFake::Reply::json(items({ownTransfer(hashOf('3'), kA, kB, "2000000000000000000")})));
    http.route(QStringLiteral("/api/v2/transactions/") + hashOf('3'),
               HttpFake::Reply::json(QJsonObject{{"fee", QJsonObject{{"value", "21000000000000"}}}, {"nonce", 8}}));
    routePolygon(
        {polygonItem(hashOf('4'), kB.toUpper().replace(QLatin1String("0X"), QLatin1String("0x")), kA, "250000000000000000")},
        {polygonItem(hashOf('5'), kA, kB, "3000000000000000000")});

    run(controller->updateTrxData());

    const QString mainCoin = coinAssetId("9898");
    const QString maticCoin = coinAssetId("137");
    // Amounts are wei over 10^18 written with 18 decimals: 1500000000000000000 becomes
    // 1.500000000000000000. The failed transaction is stored as well, with status 3, and the
    // Polygon fee is the product of gas and price.
    EXPECT_EQ(coinRows(), (QList<QStringList>{
                              {mainCoin, hashOf('1'), kA, kB, "1.500000000000000000", "0.000021000000000000", "5", "1", "0",
                               "1", "1704067200000"},
                              {mainCoin, hashOf('2'), kB, kA, "0.000000000000000000", "0.000021000000000000", "5", "3", "0",
                               "1", "1704067200000"},
                              {maticCoin, hashOf('4'), kB, kA, "0.250000000000000000", "0.000630000000000000", "2", "1", "0",
                               "1", "1700000000000"},
                          }));
    // The two fees differ in form: the one from the own explorer's detail has no trailing zeros,
    // the one worked out for Polygon has 18 decimals. A change to either shows up here as a text
    // difference.
    EXPECT_EQ(tokenRows(),
              (QList<QStringList>{
                  {ownTokenId, hashOf('3'), kA, kB, "2.000000000000000000", "0.000021", "8", "1", "0", "1", "1704153600000"},
                  {polyTokenId, hashOf('5'), kA, kB, "3.000000000000000000", "0.000630000000000000", "2", "1", "0", "1",
                   "1700000000000"},
              }));
    // Coin then tokens of each chain, one after another; the detail before its store.
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("/api/v2/addresses/%1/transactions").arg(kA),
                                    QStringLiteral("/api/v2/addresses/%1/token-transfers").arg(kA),
                                    QStringLiteral("/api/v2/transactions/") + hashOf('3'), QStringLiteral("txlist"),
                                    QStringLiteral("tokentx")}));
    const auto polygon = http.requests(QStringLiteral("/api"));
    // Asserted before indexing, since the next lines read the second request, the token list. It
    // must be narrowed to the one contract and carry the key from the settings.
    ASSERT_EQ(polygon.size(), 2);
    EXPECT_EQ(QUrlQuery(polygon[1].query).queryItemValue(QStringLiteral("contractaddress")), kPolyToken);
    EXPECT_EQ(QUrlQuery(polygon[1].query).queryItemValue(QStringLiteral("apikey")), kApiKey);
}

// A send the user made is already in the table when the explorer lists it. The import must find
// that row by its hash and overwrite it, not add a second one: amount, fee, nonce, status, user
// action and time all change to the imported values.
TEST_F(HistoryImportTest, OwnSendsTakeTheExplorersStateInOneRow)
{
    addWallet(kA);
    const QString mainCoin = coinAssetId("9898");
    // As the send screen stores them: pending, the amount as entered.
    run(controller->addTransaction(mainCoin, false, hashOf('a'), kA, kB, QStringLiteral("1.5"), QStringLiteral("0.00002"),
                                   QStringLiteral("0"), Status::Pending, false, QStringLiteral("1")));
    // Gives the row a user action other than the imported "0", so the expected row proves that the
    // import resets it.
    run(controller->changeTrxUserAction(hashOf('a'), ActionType::SpeedUp));
    run(controller->addTransaction(ownTokenId, true, hashOf('b'), kA, kB, QStringLiteral("1.5"), QStringLiteral("0.00002"),
                                   QStringLiteral("0"), Status::Pending, false, QStringLiteral("1")));
    // The explorer's hash is in upper case here and the stored one in lower case. They must match
    // all the same, and the row keeps the lower-case form.
    http.route(QStringLiteral("/api/v2/addresses/%1/transactions").arg(kA),
               HttpFake::Reply::json(items({ownCoin(hashOf('a').toUpper().replace(QLatin1String("0X"), QLatin1String("0x")),
                                                    kA, kB, "1500000000000000000", "ok")})));
    http.route(QStringLiteral("/api/v2/addresses/%1/token-transfers").arg(kA),
               HttpFake::Reply::json(items({ownTransfer(hashOf('b'), kA, kB, "1500000000000000000")})));
    // The fee and nonce of the token row can only come from this answer: 42000000000000 wei is
    // 0.000042, against the 0.00002 entered with the send.
    http.route(QStringLiteral("/api/v2/transactions/") + hashOf('b'),
               HttpFake::Reply::json(QJsonObject{{"fee", QJsonObject{{"value", "42000000000000"}}}, {"nonce", 3}}));

    run(controller->updateTrxData());
    run(controller->updateTrxData()); // seen again: written again, still one row

    EXPECT_EQ(coinRows(), (QList<QStringList>{{mainCoin, hashOf('a'), kA, kB, "1.500000000000000000", "0.000021000000000000",
                                               "5", "1", "0", "1", "1704067200000"}}));
    EXPECT_EQ(tokenRows(), (QList<QStringList>{{ownTokenId, hashOf('b'), kA, kB, "1.500000000000000000", "0.000042", "3",
                                                "1", "0", "1", "1704153600000"}}));
}

// Repeated runs over an unchanged history must not touch the database, or each would wake the
// watchers of its tables. This is checked twice: by the bytes on disk and by the deliveries of a
// live watch.
TEST_F(HistoryImportTest, ASecondRunOverTheSameListsWritesNothing)
{
    addWallet(kA);
    // A contract creation has no recipient: the own explorer sends null and names the new contract
    // in a separate field, while the Polygon item below has an empty "to". Both belong here
    // because such a row must also compare as unchanged when it is seen again.
    QJsonObject creation = ownCoin(hashOf('6'), kA, kA, "0", "ok");
    creation.insert(QStringLiteral("to"), QJsonValue::Null);
    creation.insert(QStringLiteral("created_contract"), ref(kOwnToken));
    http.route(QStringLiteral("/api/v2/addresses/%1/transactions").arg(kA),
               HttpFake::Reply::json(items({ownCoin(hashOf('1'), kA, kB, "1500000000000000000", "ok"), creation})));
    http.route(QStringLiteral("/api/v2/addresses/%1/token-transfers").arg(kA),
               HttpFake::Reply::json(items({ownTransfer(hashOf('3'), kA, kB, "2000000000000000000")})));
    http.route(QStringLiteral("/api/v2/transactions/") + hashOf('3'),
               HttpFake::Reply::json(QJsonObject{{"fee", QJsonObject{{"value", "21000000000000"}}}, {"nonce", 8}}));
    QJsonObject polygonCreation = polygonItem(hashOf('7'), kA, QString(), "0");
    routePolygon({polygonItem(hashOf('4'), kB, kA, "250000000000000000"), polygonCreation},
                 {polygonItem(hashOf('5'), kA, kB, "3000000000000000000")});

    run(controller->updateTrxData());
    // Two coin items from each explorer make four rows and one token item from each makes two.
    // Without this check, a first run that stored nothing would let the comparison below pass.
    ASSERT_EQ(coinRows().size(), 4);
    ASSERT_EQ(tokenRows().size(), 2);

    int deliveries = 0;
    // The watch read on the UI thread: a delivery would be queued at once.
    auto watch = controller->database().coinTrxStream(coinAssetId("9898"), kA,
                                                      [&deliveries](const auto &) { ++deliveries; });
    // The watch delivers its first result by itself. Waiting for it here means that any later
    // delivery comes from the second run.
    ASSERT_TRUE(sync_test::spinUntil([&] { return deliveries == 1; }));
    const QString path = controller->database().filePath();
    // In SQLite's write-ahead mode a write goes to the log first, so the database file alone could
    // look unchanged. The separator keeps bytes that move from one file to the other from
    // comparing equal; a missing log reads as empty.
    const auto bytes = [&path] { // the file and its write-ahead log
        QByteArray all;
        for (const QString &name : {path, path + QStringLiteral("-wal")}) {
            QFile file(name);
            all += (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()) + '|';
        }
        return all;
    };
    const QByteArray before = bytes();
    ASSERT_FALSE(before.isEmpty());

    run(controller->updateTrxData());
    // Two requests show that the second run did ask the explorer again, so the unchanged files are
    // not those of a run that stopped early.
    EXPECT_EQ(http.requests(QStringLiteral("/api/v2/addresses/%1/transactions").arg(kA)).size(), 2);
    // A plain truth check keeps a failure from printing both copies of the database.
    EXPECT_TRUE(bytes() == before);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(); // a delivery would be queued by now
    EXPECT_EQ(deliveries, 1);
}

// Two kinds of bad item with different reach: a bad hash costs just that item, an unreadable value
// ends the list it is in. Neither ends the run, so updateTrxData() returns normally here.
TEST_F(HistoryImportTest, BadTokenItemsAreSkippedOrEndOnlyTheirList)
{
    addWallet(kA);
    addWallet(kB);
    LogCapture log;
    // A transfer without a usable hash never reaches a detail URL; a failed
    // detail stores fee and nonce "0".
    http.route(QStringLiteral("/api/v2/addresses/%1/token-transfers").arg(kA),
               HttpFake::Reply::json(items({ownTransfer(QStringLiteral("0x12/../../x"), kA, kB, "1"),
                                            ownTransfer(hashOf('c'), kA, kB, "1000000000000000000")})));
    // Polygon token list: the second item is unreadable, the third is not reached.
    QJsonObject unreadable = polygonItem(hashOf('e'), kA, kB, "1");
    // Amounts are whole numbers of wei, so a decimal point makes the item unreadable.
    unreadable.insert(QStringLiteral("value"), QStringLiteral("1.5"));
    routePolygon({}, {polygonItem(hashOf('d'), kA, kB, "1"), unreadable, polygonItem(hashOf('f'), kA, kB, "1")});

    run(controller->updateTrxData());

    const auto stored = tokenRows();
    ASSERT_EQ(stored.size(), 2); // c and d; wallet B's d matches the same row
    // Picks the hash and then fee, nonce and status, columns 5 to 7. The transfer keeps status 1
    // although its detail could not be had.
    EXPECT_EQ(stored[0].mid(1, 1) + stored[0].mid(5, 3), (QStringList{hashOf('c'), "0", "0", "1"}));
    EXPECT_EQ(stored[1][1], hashOf('d'));
    EXPECT_TRUE(http.requests(QStringLiteral("/api/v2/transactions/0x12/../../x")).isEmpty());
    // The failed detail was asked for once and not tried again.
    EXPECT_EQ(http.requests(QStringLiteral("/api/v2/transactions/") + hashOf('c')).size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Trx Import Error == the hash is not a transaction hash, item skipped")));
    EXPECT_TRUE(log.contains(QStringLiteral("Transaction Detail Error == ")));
    EXPECT_TRUE(log.contains(QStringLiteral("Polygon ERC20 AssetID == ") + polyTokenId
                             + QStringLiteral(" and Contract Address == ") + kPolyToken));
    EXPECT_TRUE(log.contains(QStringLiteral("Polygon ERC20 Trx Error == ")));
    // The run went on to the second wallet.
    EXPECT_EQ(http.requests(QStringLiteral("/api/v2/addresses/%1/transactions").arg(kB)).size(), 1);
}

// A list long enough to be read in parallel keeps list order, skips the items
// that fail their check and ends at its first unreadable element.
TEST_F(HistoryImportTest, ALongListIsStoredInOrderUpToItsFirstUnreadableElement)
{
    addWallet(kA);
    LogCapture log;
    constexpr int kCount = 2000;
    // 1500 % 97 is 45, so this item has a valid hash and is not skipped before its value is looked
    // at.
    constexpr int kUnreadable = 1500;
    QJsonArray list;
    QStringList expected;
    for (int i = 0; i < kCount; ++i) {
        // Indexes 5, 102, 199 and so on get a hash that is too short. Sixteen of them lie below
        // 1500, so 1500 - 16 = 1484 hashes are expected in the table.
        const bool refused = i % 97 == 5;
        const QString hash = refused ? QStringLiteral("0x%1").arg(i)
                                     : QStringLiteral("0x%1").arg(i, 64, 16, QLatin1Char('0'));
        list.append(ownCoin(hash, kB, kA, i == kUnreadable ? "1.5" : "1", "ok"));
        if (!refused && i < kUnreadable)
            expected << hash;
    }
    http.route(QStringLiteral("/api/v2/addresses/%1/transactions").arg(kA), HttpFake::Reply::json(items(list)));

    // An unreadable element in the own explorer's coin list makes the whole run throw, unlike one
    // in the Polygon token list. The items before it must be in the table even so.
    EXPECT_THROW(run(controller->updateTrxData()), history::ImportError);

    QStringList stored;
    for (const QStringList &row : coinRows())
        stored << row[1];
    // Compares the hashes in order of insertion, so parts read in parallel but stored out of turn
    // would fail here.
    EXPECT_EQ(stored, expected);
    EXPECT_TRUE(log.contains(QStringLiteral("Trx Import Error == the hash is not a transaction hash, item skipped")));
}

// Qt's global pool is left to Qt (its raster engine fills over it while the
// UI thread waits): with every one of its threads busy, a history is still
// read and stored.
TEST_F(HistoryImportTest, AHistoryIsReadWhileQtsGlobalPoolIsBusy)
{
    addWallet(kA);
    QJsonArray list;
    for (int i = 0; i < 500; ++i)
        list.append(ownCoin(QStringLiteral("0x%1").arg(i, 64, 16, QLatin1Char('0')), kB, kA, "1", "ok"));
    http.route(QStringLiteral("/api/v2/addresses/%1/transactions").arg(kA), HttpFake::Reply::json(items(list)));
    QThreadPool *global = QThreadPool::globalInstance();
    const int threads = global->maxThreadCount();
    QSemaphore busy;
    // One blocked job for each thread the pool may have, so work sent to this pool would wait
    // until the guard below lets go.
    for (int i = 0; i < threads; ++i)
        global->start([&busy] { busy.acquire(); });
    // The jobs hold a reference to `busy`, so they must end before it does. The guard is declared
    // after it and therefore runs first, also when the import throws; waitForDone() then waits
    // until no job is left.
    const auto release = qScopeGuard([&] {
        busy.release(threads);
        global->waitForDone();
    });
    // If the import did need the global pool, this would end in runTask's time-out and not block
    // for good.
    testing_support::runTask(controller->updateTrxData());
    EXPECT_EQ(coinRows().size(), 500);
}

// Each own token transfer asks for its transaction's detail, one at a time:
// a list longer than the cap is read up to it, and the rest is left out.
TEST_F(HistoryImportTest, ALongOwnTokenListAsksForAtMostTheCappedDetails)
{
    addWallet(kA);
    LogCapture log;
    // Thirty more than the cap, so both the cut and the log line about it are met.
    const int listed = int(history::kMaxOwnTokenItems) + 30;
    QJsonArray list;
    for (int i = 0; i < listed; ++i)
        list.append(ownTransfer(QStringLiteral("0x%1").arg(i, 64, 16, QLatin1Char('0')), kA, kB, "1"));
    http.route(QStringLiteral("/api/v2/addresses/%1/token-transfers").arg(kA), HttpFake::Reply::json(items(list)));
    int details = 0;
    // Answers the detail of any hash, which saves a route for each item. Other paths without a
    // route get a 404 and are not counted.
    http.routeUnmatched([&details](const HttpFake::Request &r) {
        if (!r.path.startsWith(QLatin1String("/api/v2/transactions/")))
            return HttpFake::Reply::text("", "text/plain", 404);
        ++details;
        return HttpFake::Reply::json(QJsonObject{{"fee", QJsonObject{{"value", "21000000000000"}}}, {"nonce", 1}});
    });

    run(controller->updateTrxData());

    // As many details as rows: the items past the cap are neither asked about nor stored without
    // their fee.
    EXPECT_EQ(details, history::kMaxOwnTokenItems);
    EXPECT_EQ(tokenRows().size(), history::kMaxOwnTokenItems);
    EXPECT_TRUE(log.contains(QStringLiteral("Trx Import Error == the token list has %1 items, the first %2 are read")
                                 .arg(listed)
                                 .arg(history::kMaxOwnTokenItems)));
}

// The first list of the first wallet fails, and everything after it must be left undone. The same
// run is then started detached, where no caller is there to catch the error.
TEST_F(HistoryImportTest, AFailingOwnExplorerListEndsTheRun)
{
    addWallet(kA);
    addWallet(kB);
    http.route(QStringLiteral("/api/v2/addresses/%1/transactions").arg(kA), HttpFake::Reply::json(QJsonObject{}, 500));
    EXPECT_THROW(run(controller->updateTrxData()), history::ImportError);
    // One request in all: no token list, no Polygon list and nothing for the second wallet.
    EXPECT_EQ(http.requests().size(), 1);

    // Started in the background, the error only reaches the log.
    LogCapture log;
    // Drops the request of the first run, so the checks below speak of the detached run alone.
    http.clearRequests();
    async::startDetached(controller->updateTrxData(), QStringLiteral("Update Trx Data"));
    const QString line = QStringLiteral("Update Trx Data Error == no answer from the explorer");
    // A detached run gives nothing to wait on, so the log line serves as its end. Once it is there
    // the run is over, and the requests missing below cannot still come.
    EXPECT_TRUE(sync_test::spinUntil([&] { return log.contains(line); }));
    EXPECT_TRUE(http.requests(QStringLiteral("/api")).isEmpty());
    EXPECT_TRUE(http.requests(QStringLiteral("/api/v2/addresses/%1/transactions").arg(kB)).isEmpty());
}

// Tokens and chains exist from SetUp(), but lists are asked for by wallet address, so without a
// wallet there is nothing to ask.
TEST_F(HistoryImportTest, NoWalletsMeansNoRequest)
{
    run(controller->updateTrxData());
    EXPECT_TRUE(http.requests().isEmpty());
}

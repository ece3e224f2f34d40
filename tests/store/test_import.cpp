// Storing an imported list: how each item meets the stored rows (the same
// matching as the one-by-one upserts), what is written, that a list seen
// again writes nothing, and that its one transaction stays its own while the
// event loop runs between its steps.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include "StoreFixture.h"
#include "support/DatabaseDigest.h"

using namespace store_test;

namespace {

using Counts = Database::ImportCounts;

// A row as the history import writes it: confirmed, notified.
template <typename C>
C imported(const QString &hash, const QString &value, qint64 status = 1)
{
    // trxRow fills the other columns, among them a createdAT of 1700000000000. The expected rows
    // below therefore tell an imported time from an own send's, which is 1.
    C c = StoreTest::trxRow<C>(hash, value);
    c.status = std::optional<qint64>(status);
    c.isNotified = std::optional<qint64>(1);
    return c;
}

// As the send screen stores an own send: pending, the amount as entered.
template <typename C>
C ownSend(const QString &hash, const QString &value)
{
    // The third argument is createdAT. An own send starts at time 1, so an expected row ending in
    // 1700000000000 shows that the import replaced the stored time, and one ending in 1 shows that
    // the row was left alone.
    return StoreTest::trxRow<C>(hash, value, QStringLiteral("1"));
}

template <typename C, typename Change>
C with(C c, Change change)
{
    // The row came in by value, so the change touches this copy only and a case can alter one
    // column inside its initializer.
    change(c);
    return c;
}

// Stands in the hash column of a send that failed. It is no transaction hash, so an imported item
// with the same text must not be taken for the same transaction.
const QString kFailure = QStringLiteral("transfer error: insufficient funds");

QString rowsOf(RawDb &raw, const char *table)
{
    // In SQLite a NULL operand makes the whole || chain NULL, so createdAT, which may be missing,
    // goes through ifnull. The order by id is the order of insertion, which lets a case say which
    // row came first. An empty toAddress shows as two spaces in a row.
    return raw
        .column(
            QStringLiteral("SELECT assetId || ' ' || hash || ' ' || toAddress || ' ' || value || ' ' || status || ' ' || "
                           "userAction || ' ' || isNotified || ' ' || ifnull(createdAT, 'NULL') FROM \"%1\" ORDER BY id")
                .arg(QLatin1String(table)))
        .join(QStringLiteral(" | "));
}

// One case of the match table: rows stored one by one first, then a list.
template <typename C>
struct Case
{
    // Put into the failure trace by check, as the cases of one table share the same assertions.
    const char *name;
    QList<C> stored;
    QList<C> list;
    // In order: rows inserted, rows updated, items that changed nothing. Each item is counted
    // once, so the three add up to the length of the list: two items with one hash give {1, 1, 0}.
    Counts counts;
    QString rows; // the table's rows after the import
};

// The store and import overloads pick the coin or token call by the row type, so check can run the
// same steps for both tables.
class ImportTest : public StoreTest
{
protected:
    QCoro::Task<void> store(CoinTrxCompanion row) { return db->insertCoinTrx(row); }
    QCoro::Task<void> store(TokenTrxCompanion row) { return db->insertTokenTrx(row); }
    QCoro::Task<Counts> import(QList<CoinTrxCompanion> list) { return db->importCoinTrx(list); }
    QCoro::Task<Counts> import(QList<TokenTrxCompanion> list) { return db->importTokenTrx(list); }

    // C cannot be deduced from a braced list of cases, so callers name it. The table name has to
    // fit C, as nothing here ties the two together.
    template <typename C>
    void check(const QList<Case<C>> &cases, const char *table)
    {
        for (const Case<C> &c : cases) {
            SCOPED_TRACE(c.name);
            // Cases reuse the same hashes, so a row left over from the one before would be matched
            // and change the counts.
            run(db->deleteEverything());
            for (const C &row : c.stored)
                run(store(row));
            // The counts alone would not show which row was changed or what was written, so the
            // table's text is compared as well.
            EXPECT_EQ(run(import(c.list)), c.counts);
            RawDb raw(dbPath());
            EXPECT_EQ(rowsOf(raw, table), c.rows);
        }
    }
};

} // namespace

// A coin item is matched by its hash alone: another amount text or another asset still meets the
// stored row and overwrites it. In the speed-up case 1.5 becomes 1.500000000000000000, userAction
// goes from 1 back to 0 and createdAT from 1 to the imported time, counted as one update. The
// exception is the failure text, which matches nothing: the stored row keeps status 3 and time 1,
// and a second row is added.
TEST_F(ImportTest, ImportedCoinItemsMeetStoredRowsAsTheUpsertDoes)
{
    const QString a = hashOf('a');
    check<CoinTrxCompanion>(
        {
            {"new",
             {},
             {imported<CoinTrxCompanion>(a, "1.5")},
             {1, 0, 0},
             "1 " + a + " " + kAddrB + " 1.5 1 0 1 1700000000000"},
            {"known and unchanged",
             {imported<CoinTrxCompanion>(a, "1.5")},
             {imported<CoinTrxCompanion>(a, "1.5")},
             {0, 0, 1},
             "1 " + a + " " + kAddrB + " 1.5 1 0 1 1700000000000"},
            {"known with a new status",
             {imported<CoinTrxCompanion>(a, "1.5", 0)},
             {imported<CoinTrxCompanion>(a, "1.5", 3)},
             {0, 1, 0},
             "1 " + a + " " + kAddrB + " 1.5 3 0 1 1700000000000"},
            {"own send with a speed-up mark, matched by hash",
             {with(ownSend<CoinTrxCompanion>(a, "1.5"), [](auto &c) { c.userAction = std::optional<qint64>(1); })},
             {imported<CoinTrxCompanion>(a, "1.500000000000000000")},
             {0, 1, 0},
             "1 " + a + " " + kAddrB + " 1.500000000000000000 1 0 1 1700000000000"},
            {"stored under another asset: still its hash",
             {with(imported<CoinTrxCompanion>(a, "1.5"), [](auto &c) { c.assetId = QString("3"); })},
             {imported<CoinTrxCompanion>(a, "1.5")},
             {0, 1, 0},
             "1 " + a + " " + kAddrB + " 1.5 1 0 1 1700000000000"},
            {"failed own send keeps its own row",
             {with(ownSend<CoinTrxCompanion>(kFailure, "1"), [](auto &c) { c.status = std::optional<qint64>(3); })},
             {imported<CoinTrxCompanion>(kFailure, "1")},
             {1, 0, 0},
             "1 " + kFailure + " " + kAddrB + " 1 3 0 0 1 | 1 " + kFailure + " " + kAddrB + " 1 1 0 1 1700000000000"},
            {"contract creation, no recipient",
             {},
             {with(imported<CoinTrxCompanion>(hashOf('c'), "0"), [](auto &c) { c.toAddress = QString(""); })},
             {1, 0, 0},
             "1 " + hashOf('c') + "  0 1 0 1 1700000000000"},
            {"one hash twice in a list: one row with the later values",
             {},
             {imported<CoinTrxCompanion>(a, "1.5", 0), imported<CoinTrxCompanion>(a, "1.5", 1)},
             {1, 1, 0},
             "1 " + a + " " + kAddrB + " 1.5 1 0 1 1700000000000"},
        },
        "coinTrx");
}

// One transaction can carry several token transfers, so the amount belongs to the match too,
// compared by value and not as text. With 1, 2 and 1.000000000000000000 under one hash, the first
// two are inserted and the third meets the first, giving {2, 1, 0}; the first row then holds the
// longer text. A plain text comparison would give three rows.
TEST_F(ImportTest, ImportedTokenItemsMatchByHashAndEqualAmount)
{
    const QString a = hashOf('a');
    check<TokenTrxCompanion>(
        {
            {"own send as entered meets the explorer's amount",
             {ownSend<TokenTrxCompanion>(a, "1.5")},
             {imported<TokenTrxCompanion>(a, "1.500000000000000000")},
             {0, 1, 0},
             "1 " + a + " " + kAddrB + " 1.500000000000000000 1 0 1 1700000000000"},
            {"another amount under the same hash is another transfer",
             {imported<TokenTrxCompanion>(a, "1.5")},
             {imported<TokenTrxCompanion>(a, "2")},
             {1, 0, 0},
             "1 " + a + " " + kAddrB + " 1.5 1 0 1 1700000000000 | 1 " + a + " " + kAddrB + " 2 1 0 1 1700000000000"},
            {"two transfers of one transaction in a list",
             {},
             {imported<TokenTrxCompanion>(a, "1"), imported<TokenTrxCompanion>(a, "2"),
              imported<TokenTrxCompanion>(a, "1.000000000000000000")},
             {2, 1, 0},
             "1 " + a + " " + kAddrB + " 1.000000000000000000 1 0 1 1700000000000 | 1 " + a + " " + kAddrB
                 + " 2 1 0 1 1700000000000"},
            {"known and unchanged",
             {imported<TokenTrxCompanion>(a, "2")},
             {imported<TokenTrxCompanion>(a, "2")},
             {0, 0, 1},
             "1 " + a + " " + kAddrB + " 2 1 0 1 1700000000000"},
            {"failed own send keeps its own row",
             {ownSend<TokenTrxCompanion>(kFailure, "1")},
             {imported<TokenTrxCompanion>(kFailure, "1")},
             {1, 0, 0},
             "1 " + kFailure + " " + kAddrB + " 1 0 0 0 1 | 1 " + kFailure + " " + kAddrB + " 1 1 0 1 1700000000000"},
        },
        "tokenTrx");
}

TEST_F(ImportTest, AListSeenAgainWritesNothingAndWakesNoWatcher)
{
    QList<CoinTrxCompanion> list;
    for (char digit : {'1', '2', '3'})
        list << imported<CoinTrxCompanion>(hashOf(digit), "1.5");
    // This item has no time and an empty recipient. If either compared unequal to what was stored,
    // the second import would count {0, 1, 3} instead of {0, 0, 4}.
    list << with(imported<CoinTrxCompanion>(hashOf('4'), "0"), [](auto &c) {
        c.createdAT = std::nullopt;
        c.toAddress = QString("");
    });
    // Declared before the handle, so it is destroyed after it and the listener's target outlives
    // the subscription.
    Recorder<QList<CoinTrx>> watched;
    auto handle = db->coinTrxStream("1", kAddrA, watched.listener());
    // Lets the first, empty delivery arrive before the import; otherwise the event count of 2
    // below would not be certain.
    settle();
    EXPECT_EQ(run(db->importCoinTrx(list)), (Counts{4, 0, 0}));
    settle();
    ASSERT_EQ(watched.events.size(), 2); // the first delivery, then one for the whole list
    EXPECT_EQ(watched.last().size(), 4);

    // Taken after the first import has settled, so that a difference can only come from the second
    // import or the refused list.
    const QByteArray before = testing_support::databaseDigest(dbPath());
    EXPECT_EQ(run(db->importCoinTrx(list)), (Counts{0, 0, 4}));
    settle();
    EXPECT_EQ(testing_support::databaseDigest(dbPath()), before);
    EXPECT_EQ(watched.events.size(), 2);

    // A list with a key column missing is refused before anything is written.
    CoinTrxCompanion noHash = imported<CoinTrxCompanion>(hashOf('5'), "1");
    // A slot without a value is not the same as an empty string: the column is missing from the
    // row. The valid item for '6' stands before it, so the unchanged digest also shows that the
    // list's good items were not stored.
    noHash.hash = Slot<QString>();
    EXPECT_FALSE(failure(db->importCoinTrx({imported<CoinTrxCompanion>(hashOf('6'), "1"), noHash})).isEmpty());
    EXPECT_EQ(testing_support::databaseDigest(dbPath()), before);
}

TEST_F(ImportTest, AListHoldsItsTransactionWhileTheEventLoopRuns)
{
    db->setImportSlice(std::chrono::milliseconds(0)); // pause after every step
    QList<CoinTrxCompanion> list;
    for (char digit : {'1', '2', '3'})
        list << imported<CoinTrxCompanion>(hashOf(digit), "1.5");
    Recorder<QList<CoinTrx>> watched;
    auto handle = db->coinTrxStream("1", kAddrA, watched.listener());
    settle();

    QStringList order;
    // The import starts on the call itself, before run waits for it, so the lines below act while
    // its transaction is open.
    auto storing = db->importCoinTrx(list);
    ASSERT_FALSE(storing.isReady()); // paused after its first item, transaction open
    // Fires only when the event loop turns. It can come before "stored" only if the import gives
    // way to the loop between its items.
    QTimer::singleShot(0, [&order] { order << "event loop"; });
    // Issued meanwhile: waits for the list, then matches the row it stored.
    auto ownSend = db->insertCoinTrx(trxRow<CoinTrxCompanion>(hashOf('3'), "1.5"));
    // Hash '3' is the last item and not stored yet. Had this insert gone into the open
    // transaction, the import would have met its row and counted an update. Because it waits, the
    // counts are {3, 0, 0} and the own send then sets isNotified to 0 on that row alone.
    EXPECT_FALSE(ownSend.isReady());
    // Subscribed in the middle of the import, with the same recorder: the size check below covers
    // what this stream delivers as well.
    auto watchedMeanwhile = db->coinTrxStream("1", kAddrA, watched.listener());

    EXPECT_EQ(run(std::move(storing)), (Counts{3, 0, 0}));
    order << "stored";
    run(std::move(ownSend));
    settle();
    EXPECT_EQ(order, QStringList({"event loop", "stored"}));
    RawDb raw(dbPath());
    EXPECT_EQ(raw.column("SELECT hash || ' ' || isNotified FROM coinTrx ORDER BY id"),
              QStringList({hashOf('1') + " 1", hashOf('2') + " 1", hashOf('3') + " 0"}));
    // No delivery showed a list half stored.
    for (const auto &event : watched.events)
        EXPECT_TRUE(event.value->isEmpty() || event.value->size() == 3) << event.value->size();
    EXPECT_EQ(watched.last().size(), 3);
}

TEST_F(ImportTest, AFailingListStoresNothingAndFreesTheConnection)
{
    db->setImportSlice(std::chrono::milliseconds(0));
    // The first statement opens the store and makes its tables; without it there would be no
    // coinTrx to put the trigger on.
    run(db->getAllChain());
    {
        RawDb raw(dbPath());
        // The trigger refuses only the third item, when two are already inserted. ABORT undoes
        // just the failing statement and leaves the transaction open, so the first two rows vanish
        // only if the import rolls back.
        raw.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON coinTrx WHEN NEW.hash = '%1' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                     .arg(hashOf('3')));
    }
    QList<CoinTrxCompanion> list;
    for (char digit : {'1', '2', '3'})
        list << imported<CoinTrxCompanion>(hashOf(digit), "1.5");
    auto storing = db->importCoinTrx(list);
    // Issued while the list is still being stored. It must run after the rollback, not inside the
    // failing transaction, or '4' would be lost with the rest.
    auto afterwards = db->insertCoinTrx(imported<CoinTrxCompanion>(hashOf('4'), "1"));
    EXPECT_NE(failure(std::move(storing)), QString());
    run(std::move(afterwards));
    RawDb raw(dbPath());
    EXPECT_EQ(raw.column("SELECT hash FROM coinTrx"), QStringList({hashOf('4')}));
}

namespace {

// The synchronous setting of the store's own connection (2 = FULL).
int syncSetting(const QString &path)
{
    // The synchronous setting belongs to a connection, not to the file, so a newly opened one
    // would report its own value. The false argument keeps the lookup from opening a closed
    // connection. With no open connection on the path the result is -1, which fails the comparison
    // with 2.
    for (const QString &name : QSqlDatabase::connectionNames()) {
        QSqlDatabase connection = QSqlDatabase::database(name, false);
        if (connection.isOpen() && connection.databaseName() == path) {
            QSqlQuery query(QStringLiteral("PRAGMA synchronous"), connection);
            return query.next() ? query.value(0).toInt() : -1;
        }
    }
    return -1;
}

} // namespace

// Known rows are read in parts of the list's hashes: rows far into a long
// list still meet their items, and every commit after it is synced again.
TEST_F(ImportTest, ALongListMeetsItsRowsInEveryPartAndLeavesCommitsSynced)
{
    // The number in hex, padded to 64 digits: 1700 gives 0x, zeros, then 6a4. Every index gets its
    // own hash of full length.
    const auto hashAt = [](int i) { return QStringLiteral("0x%1").arg(i, 64, 16, QLatin1Char('0')); };
    QList<CoinTrxCompanion> list;
    // The value repeats the index, so a row that met the wrong item would show: row 1700 must
    // still read 1700.
    for (int i = 0; i < 2500; ++i)
        list << imported<CoinTrxCompanion>(hashAt(i), QString::number(i));
    EXPECT_EQ(run(db->importCoinTrx(list)), (Counts{2500, 0, 0}));
    EXPECT_EQ(syncSetting(dbPath()), 2);

    list[1700].status = std::optional<qint64>(2);
    list[2400].fee = QStringLiteral("0.5");
    list << list[1700]; // the same item twice: meets the row the first one wrote
    // Of 2501 items, 1700 and 2400 are updates and 2498 are unchanged. The repeated item equals
    // the row just written and makes it 2499; compared with the row as first read, it would count
    // as a third update.
    EXPECT_EQ(run(db->importCoinTrx(list)), (Counts{0, 2, 2499}));
    RawDb raw(dbPath());
    EXPECT_EQ(raw.column("SELECT count(*) FROM coinTrx"), QStringList({"2500"}));
    EXPECT_EQ(raw.column(QStringLiteral("SELECT status || ' ' || value FROM coinTrx WHERE hash = '%1'").arg(hashAt(1700))),
              QStringList({"2 1700"}));
    EXPECT_EQ(raw.column(QStringLiteral("SELECT fee FROM coinTrx WHERE hash = '%1'").arg(hashAt(2400))),
              QStringList({"0.5"}));

    // A list that fails leaves the setting as it was, too.
    raw.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON coinTrx BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The only new hash, at the end of the list. The trigger fires on inserts alone, so the import
    // gets through all the known items before it fails.
    list << imported<CoinTrxCompanion>(hashAt(2500), "1");
    EXPECT_FALSE(failure(db->importCoinTrx(list)).isEmpty());
    EXPECT_EQ(syncSetting(dbPath()), 2);
}

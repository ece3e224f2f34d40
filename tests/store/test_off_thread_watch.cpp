// Watched transaction lists read off the UI thread: the same rows as the
// watch on the UI thread after every commit, commits made during a read
// delivered by one more read, and a handle dropped during a read.
#include "StoreFixture.h"
#include "store/database/OffThreadWatch.h"
#include "support/TaskRunner.h"

using namespace store_test;

namespace {
bool waitFor(const std::function<bool()> &done)
{
    return testing_support::waitUntil(done);
}
} // namespace

TEST_F(StoreTest, OffThreadListDeliversWhatTheWatchOnTheUiThreadDelivers)
{
    Recorder<QList<CoinTrx>> here;
    Recorder<QList<CoinTrx>> off;
    auto onThread = db->coinTrxStream("1", kAddrA, here.listener());
    auto offThread = db->coinTrxStreamOffThread("1", kAddrA, off.listener());
    EXPECT_TRUE(off.events.isEmpty()); // never from inside the call
    ASSERT_TRUE(waitFor([&] { return here.events.size() == 1 && off.events.size() == 1; }));
    EXPECT_TRUE(off.last().isEmpty());

    run(db->insertCoinTrx(trxRow<CoinTrxCompanion>(hashOf('a'), "1", "1700000000001")));
    run(db->insertCoinTrx(trxRow<CoinTrxCompanion>(hashOf('b'), "2", "1700000000002")));
    ASSERT_TRUE(waitFor([&] { return off.events.last().value && off.last().size() == 2; }));
    ASSERT_TRUE(waitFor([&] { return here.last().size() == 2; }));
    EXPECT_EQ(off.last(), here.last());
    EXPECT_EQ(off.last().first().hash, hashOf('b')); // newest first

    // Writes while reads are under way: the last delivery has them all.
    for (int i = 0; i < 20; ++i)
        run(db->updateCoinTrxStatus(hashOf('a'), i % 4));
    run(db->updateCoinTrxStatus(hashOf('a'), 2));
    ASSERT_TRUE(waitFor([&] { return off.last().last().status == std::optional<qint64>(2); }));
    settle();
    EXPECT_EQ(off.last(), here.last());
    EXPECT_TRUE(std::all_of(off.events.cbegin(), off.events.cend(), [](const auto &e) { return !e.isError(); }));
}

TEST_F(StoreTest, OffThreadListDroppedDuringAReadDeliversNothing)
{
    int calls = 0;
    auto handle = db->coinTrxStreamOffThread("1", kAddrA, [&calls](const auto &) { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    // A write schedules a read; the handle goes while it may be under way.
    db->insertCoinTrx(trxRow<CoinTrxCompanion>(hashOf('a'), "1"));
    QCoreApplication::processEvents();
    const int before = calls;
    handle.reset();
    testing_support::spinFor(200);
    EXPECT_EQ(calls, before);
}

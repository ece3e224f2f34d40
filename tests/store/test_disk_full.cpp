// Writes that find no room (a file-size cap stands in for a full disk): the
// message says the file cannot be written and which file, and what was on
// disk before stays as it was.
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "core/storage/KeyValueStore.h"
#include "core/storage/Storage.h"
#include "store/startup/DataFolderStartup.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"

using namespace store_test;
using testing_support::FileSizeLimit;
using testing_support::readFile;

namespace {

class DiskFullTest : public StoreTest
{
protected:
    void TearDown() override { closeStorage(); }

    // A cap a little above the largest of `paths` as they are now: what
    // exists may be rewritten, nothing may grow much.
    static rlim_t capAbove(const QStringList &paths)
    {
        qint64 largest = 0;
        for (const QString &path : paths)
            largest = std::max(largest, QFileInfo(path).size());
        return rlim_t(largest + 8192);
    }
};

} // namespace

TEST_F(DiskFullTest, KeyValueStoreWriteKeepsTheOldFile)
{
    ASSERT_EQ(startup::openDataFolder().outcome, startup::DataFolderReport::Outcome::Ready);
    ASSERT_EQ(run(storage().writeAndFlush(QStringLiteral("password"), QStringLiteral("encrypted"))), QString());
    const QString file = storage().filePath();
    const QByteArray before = readFile(file);

    QString error;
    {
        FileSizeLimit cap(capAbove({file, storage().backupFilePath()}));
        if (!cap.active())
            GTEST_SKIP() << "the file-size limit cannot be set here";
        error = run(storage().writeAndFlush(QStringLiteral("big"), QString(100000, u'b')));
    }
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(file))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be written"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("Unknown error"))) << error.toStdString();
    EXPECT_EQ(readFile(file), before);
}

TEST_F(DiskFullTest, DatabaseImportKeepsTheStoredRows)
{
    run(db->insertCoinTrx(trxRow<CoinTrxCompanion>(QStringLiteral("0x") + QString(64, u'1'), QStringLiteral("1"))));
    QList<CoinTrxCompanion> list;
    for (int i = 0; i < 5000; ++i)
        list << trxRow<CoinTrxCompanion>(QStringLiteral("0x%1").arg(i + 2, 64, 16, QLatin1Char('0')), QStringLiteral("2"));

    QString error;
    {
        FileSizeLimit cap(capAbove({dbPath(), dbPath() + QStringLiteral("-wal"), dbPath() + QStringLiteral("-shm")}));
        if (!cap.active())
            GTEST_SKIP() << "the file-size limit cannot be set here";
        error = failure(db->importCoinTrx(list));
    }
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(dbPath()))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be written"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("Unable to fetch row"))) << error.toStdString();

    // The row stored before is all there is, and with room again the
    // store goes on.
    const auto count = [this] { return RawDb(dbPath()).scalar(QStringLiteral("SELECT count(*) FROM coinTrx")).toInt(); };
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(run(db->importCoinTrx(list.mid(0, 10))).inserted, 10);
    EXPECT_EQ(count(), 11);
}

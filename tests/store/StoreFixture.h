#pragma once
// Shared helpers of the store tests: a fresh data folder per test, a database
// on it, a second raw connection to build fixtures and look inside the file,
// and a recorder for watched reads.
#include <QCoreApplication>
#include <QVariantList>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "core/settings/AppPaths.h"
#include "store/DBController.h"
#include "store/database/Database.h"
#include "support/QStringPrinting.h"
#include "support/RawDb.h"
#include "support/TaskRunner.h"
#include "support/TempRoot.h"

namespace store_test {

using testing_support::RawDb;

// Lets queued deliveries run.
void settle();

template <typename T>
struct Recorder
{
    QList<WatchEvent<T>> events;
    typename Watch<T>::Listener listener()
    {
        return [this](const WatchEvent<T> &event) { events.append(event); };
    }
    const T &last() const { return *events.last().value; }
};

class StoreTest : public ::testing::Test
{
protected:
    testing_support::TempRoot root;
    std::unique_ptr<Database> db = constructDb();

    QString dbPath() const { return app_paths::dataFolder() + QStringLiteral("/Brevane_Wallet_DB"); }

    template <typename T>
    T run(QCoro::Task<T> task)
    {
        return testing_support::runTask(std::move(task));
    }
    void run(QCoro::Task<void> task) { testing_support::runTask(std::move(task)); }
    // The error text of a task expected to fail ("" when it succeeded).
    template <typename T>
    QString failure(QCoro::Task<T> task)
    {
        try {
            testing_support::runTask(std::move(task));
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    // Fresh Database on the same file (as the next start would get).
    void reopen() { db = constructDb(); }

public:
    // Companion helpers with every required column.
    static WalletCompanion walletRow(const QString &address, const QString &name = QStringLiteral("Main"));
    static TokenCompanion tokenRow(const QString &contract, const QString &ticker, const QString &chainId);
    static BalanceCompanion balanceRow(const QString &walletId, const QString &assetId, qint64 assetType,
                                       const QString &amount, const QString &chainId);
    template <typename C>
    static C trxRow(const QString &hash, const QString &value, const QString &createdAT = QStringLiteral("1700000000000"))
    {
        C c;
        c.assetId = QStringLiteral("1");
        c.hash = hash;
        c.fromAddress = kAddrA;
        c.toAddress = kAddrB;
        c.value = value;
        c.fee = QStringLiteral("0.000021");
        c.nonce = QStringLiteral("0");
        c.status = std::optional<qint64>(0);
        c.userAction = std::optional<qint64>(0);
        c.isNotified = std::optional<qint64>(0);
        c.createdAT = std::optional<QString>(createdAT);
        return c;
    }

    static inline const QString kAddrA = QStringLiteral("0x1111111111111111111111111111111111111111");
    static inline const QString kAddrB = QStringLiteral("0x2222222222222222222222222222222222222222");
    static QString hashOf(char digit) { return QStringLiteral("0x") + QString(64, QLatin1Char(digit)); }
};

} // namespace store_test

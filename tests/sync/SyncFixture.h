#pragma once
// Shared setup of the background-run tests: a fresh data folder, the store
// controller on it, an HTTP fake standing in for every outside service (its
// origin set as each service's origin), the registered ApiService, and a
// plain connection to look inside the database file.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "store/DBController.h"
#include "store/api/ApiService.h"
#include "support/HttpFake.h"
#include "support/LogCapture.h"
#include "support/Ports.h"
#include "support/QStringPrinting.h"
#include "support/RawDb.h"
#include "support/TaskRunner.h"
#include "support/TempRoot.h"

namespace sync_test {

// A JSON document written as text in a test.
QJsonValue json(const char *text);

using testing_support::closedOrigin;

// Spins the event loop until `done` answers true (or a hang is called);
// answers what `done` last answered.
inline bool spinUntil(const std::function<bool()> &done, int timeoutMs = testing_support::kHangGuardMs)
{
    return testing_support::waitUntil(done, timeoutMs);
}

class SyncTest : public ::testing::Test
{
protected:
    SyncTest();
    ~SyncTest() override;

    testing_support::TempRoot root;
    testing_support::HttpFake http;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<DBController> controller; // made by start()

    // Chain RPC URLs must be set before the first statement seeds the rows.
    void setSetting(const char *key, const QString &value);
    DBController &start();

    template <typename T>
    T run(QCoro::Task<T> task)
    {
        return testing_support::runTask(std::move(task));
    }
    void run(QCoro::Task<void> task) { testing_support::runTask(std::move(task)); }

    qint64 addWallet(const QString &address);
    // Rows of a statement on the database file, each value as text ("NULL").
    QList<QStringList> rows(const QString &sql, const QVariantList &binds = {});

    static inline const QString kApiKey = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567");

private:
    std::optional<testing_support::RawDb> m_raw;
};

} // namespace sync_test

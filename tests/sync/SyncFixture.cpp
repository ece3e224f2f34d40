/*
 * Prepares the settings, the store controller and a second database connection for tests of
 * background runs. The constructor points the services at the fake and the chains at a closed
 * origin; a test may change that until start() opens and seeds the file. addWallet() needs the
 * controller start() makes, and rows() reads the file it seeded.
 */
#include "SyncFixture.h"

#include "core/settings/AppPaths.h"
#include "core/settings/InstallSettings.h"

namespace sync_test {

QJsonValue json(const char *text)
{
    // QJsonDocument takes only an array or object at the top, so the text is wrapped: 5 is parsed
    // as [5] and element 0 is returned.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson('[' + QByteArray(text) + ']', &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.array().at(0);
}

SyncTest::SyncTest() : api(std::make_unique<ApiService>(std::chrono::milliseconds(10000)))
{
    for (const char *key :
         {"explorerOrigin", "polygonExplorerApiOrigin", "makerApiOrigin", "tokenServerOrigin", "priceApiOrigin"})
        setSetting(key, http.origin());
    setSetting("polygonExplorerApiKey", kApiKey);
    // No chain is asked outside this machine; tests point the rows they use.
    for (const char *key : {"mainnetRpcUrl", "testnetRpcUrl", "polygonRpcUrl"})
        setSetting(key, closedOrigin());
}

SyncTest::~SyncTest()
{
    controller.reset();
    m_raw.reset();
}

void SyncTest::setSetting(const char *key, const QString &value)
{
    InstallSettings::instance().setValue(QString::fromLatin1(key), value);
}

DBController &SyncTest::start()
{
    controller = std::make_unique<DBController>(constructDb());
    controller->setApiService(api.get());
    run(controller->getAllChain()); // opens and seeds the file
    return *controller;
}

qint64 SyncTest::addWallet(const QString &address)
{
    return run(controller->addNewWallet(QStringLiteral("W"), address, QStringLiteral("m"), QStringLiteral("k"),
                                        QStringLiteral("p")));
}

QList<QStringList> SyncTest::rows(const QString &sql, const QVariantList &binds)
{
    // Opened on the first query, when start() has already made the file.
    if (!m_raw)
        m_raw.emplace(app_paths::dataFolder() + QStringLiteral("/") + Database::fileName());
    return m_raw->textRows(sql, binds);
}

} // namespace sync_test

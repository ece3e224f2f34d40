#include "SyncFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>

#include "core/settings/AppPaths.h"
#include "core/settings/InstallSettings.h"

namespace sync_test {

QJsonValue json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson('[' + QByteArray(text) + ']', &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.array().at(0);
}

QString closedOrigin()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    return testing_support::waitUntil(done, timeoutMs);
}

SyncTest::SyncTest() : api(std::make_unique<ApiService>(std::chrono::milliseconds(10000)))
{
    for (const char *key : {"explorerOrigin", "polygonExplorerApiOrigin", "makerApiOrigin", "tokenServerOrigin",
                            "priceApiOrigin"})
        setSetting(key, http.origin());
    setSetting("polygonExplorerApiKey", kApiKey);
    // No chain is asked outside this machine; tests point the rows they use.
    for (const char *key : {"mainnetRpcUrl", "testnetRpcUrl", "polygonRpcUrl"})
        setSetting(key, closedOrigin());
}

SyncTest::~SyncTest()
{
    controller.reset();
    if (!m_connection.isEmpty()) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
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
    if (m_connection.isEmpty()) {
        m_connection = QStringLiteral("sync-test-raw");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(AppPaths::dataFolder() + QStringLiteral("/") + Database::fileName());
        EXPECT_TRUE(db.open());
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    bool ok = q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    ok = ok && q.exec();
    EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    QList<QStringList> out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        out << row;
    }
    return out;
}

} // namespace sync_test

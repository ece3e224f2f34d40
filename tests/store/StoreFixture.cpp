#include "StoreFixture.h"

#include <atomic>

namespace store_test {

RawDb::RawDb(const QString &path)
{
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("raw-test-%1").arg(++counter);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
}

RawDb::~RawDb()
{
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

QList<QVariantList> RawDb::query(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    QList<QVariantList> rows;
    bool ok = q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    ok = ok && q.exec();
    EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}

QVariant RawDb::scalar(const QString &sql, const QVariantList &binds)
{
    const auto rows = query(sql, binds);
    return rows.isEmpty() ? QVariant() : rows.first().value(0);
}

QStringList RawDb::column(const QString &sql, const QVariantList &binds)
{
    QStringList out;
    for (const auto &row : query(sql, binds))
        out << (row.value(0).isNull() ? QStringLiteral("NULL") : row.value(0).toString());
    return out;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

WalletCompanion StoreTest::walletRow(const QString &address, const QString &name)
{
    WalletCompanion c;
    c.walletName = name;
    c.walletAddress = address;
    c.walletMnemonic = QStringLiteral("enc-mnemonic");
    c.walletPrivateKey = QStringLiteral("enc-key");
    c.walletPublicKey = QStringLiteral("xpub");
    return c;
}

TokenCompanion StoreTest::tokenRow(const QString &contract, const QString &ticker, const QString &chainId)
{
    TokenCompanion c;
    c.tokenContract = contract;
    c.tokenName = ticker + QStringLiteral(" Token");
    c.tokenTicker = ticker;
    c.tokenIcon = std::optional<QString>(QStringLiteral("https://icons.test/") + ticker);
    c.tokenDecimal = qint64(18);
    c.tokenIsActivate = std::optional<qint64>(1);
    c.tokenPriceUSD = QStringLiteral("0");
    c.tokenChainId = chainId;
    return c;
}

BalanceCompanion StoreTest::balanceRow(const QString &walletId, const QString &assetId, qint64 assetType,
                                       const QString &amount, const QString &chainId)
{
    BalanceCompanion c;
    c.walletId = walletId;
    c.assetId = assetId;
    c.walletBalance = amount;
    c.balanceLastUpdate = QStringLiteral("true");
    c.chainId = std::optional<QString>(chainId);
    c.assetType = std::optional<qint64>(assetType);
    return c;
}

} // namespace store_test

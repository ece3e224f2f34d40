// What a write stored again under a row's hash does to the row, and what the
// store tells of the nonces the chain ended.
#include "StoreFixture.h"

#include "core/eth/MinedNonces.h"
#include "core/eth/SentBytes.h"

namespace test_settled_rows {

using namespace store_test;

const QString kBytes = QStringLiteral("0xf86c");

// A row the chain ended is never reopened: a Pending row stored again under
// its hash (the same payment signed to its bytes, an import that lags) leaves
// its status and stamp as they were (the rest it takes); its bytes are
// stored where it had none.
TEST_F(StoreTest, AnEndedRowIsNeverReopened)
{
    (void)run(db->getAllChain()); // the file made
    RawDb raw(dbPath());
    for (const qint64 ended : {1, 2, 3}) {
        for (const bool token : {false, true}) {
            SCOPED_TRACE(QStringLiteral("status %1, %2").arg(ended).arg(token ? "token" : "coin").toStdString());
            const QString table = token ? QStringLiteral("tokenTrx") : QStringLiteral("coinTrx");
            raw.exec(QStringLiteral("DELETE FROM ") + table);
            const auto store = [&](qint64 status, const QString &stamp, const QString &bytes) {
                if (token) {
                    auto row = trxRow<TokenTrxCompanion>(hashOf('a'), "1", stamp);
                    row.status = std::optional<qint64>(status);
                    run(db->insertTokenTrx(row, bytes));
                } else {
                    auto row = trxRow<CoinTrxCompanion>(hashOf('a'), "1", stamp);
                    row.status = std::optional<qint64>(status);
                    run(db->insertCoinTrx(row, bytes));
                }
            };
            store(ended, QStringLiteral("1700000000000"), QString());
            store(0, QStringLiteral("1700000009999"), kBytes);
            EXPECT_EQ(
                raw.column(QStringLiteral("SELECT status || '/' || createdAT || '/' || ifnull(rawTx, '') FROM ") + table),
                QStringList{QStringLiteral("%1/1700000000000/%2").arg(ended).arg(kBytes)});
        }
    }
    // Nor does a fetched list that shows it pending.
    auto confirmed = trxRow<CoinTrxCompanion>(hashOf('c'), "1");
    confirmed.status = std::optional<qint64>(1);
    run(db->insertCoinTrx(confirmed));
    auto listed = trxRow<CoinTrxCompanion>(hashOf('c'), "1", QStringLiteral("1700000005555"));
    listed.isNotified = std::optional<qint64>(1);
    (void)run(db->importCoinTrx({listed}));
    EXPECT_EQ(raw.column(QStringLiteral("SELECT status || '/' || createdAT FROM coinTrx WHERE hash = ?"), {hashOf('c')}),
              QStringList{QStringLiteral("1/1700000000000")});

    // A row still open takes what is stored again, its bytes only where it had none.
    auto open = trxRow<CoinTrxCompanion>(hashOf('b'), "1");
    run(db->insertCoinTrx(open, kBytes));
    open.status = std::optional<qint64>(1);
    run(db->insertCoinTrx(open, QStringLiteral("0xc0")));
    EXPECT_EQ(raw.column(QStringLiteral("SELECT status || '/' || rawTx FROM coinTrx WHERE hash = ?"), {hashOf('b')}),
              QStringList{QStringLiteral("1/") + kBytes});
}

// A write whose hash a row holds is that row's: the store answers so, keeps
// the bytes where the row had none, and changes nothing else.
TEST_F(StoreTest, AWriteOfAStoredRowsHashIsThatRows)
{
    (void)run(db->getAllChain()); // the file made
    RawDb raw(dbPath());
    EXPECT_FALSE(run(db->adoptSignedBytes(hashOf('a'), kBytes))) << "no row";
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT count(*) FROM coinTrx")).toInt(), 0);

    run(db->insertCoinTrx(trxRow<CoinTrxCompanion>(hashOf('a'), "1"))); // a row of an earlier version: no bytes
    run(db->insertTokenTrx(trxRow<TokenTrxCompanion>(hashOf('b'), "1"), QStringLiteral("0xc0")));
    EXPECT_TRUE(run(db->adoptSignedBytes(hashOf('a'), kBytes)));
    EXPECT_TRUE(run(db->adoptSignedBytes(hashOf('b'), kBytes)));
    EXPECT_EQ(raw.column(QStringLiteral("SELECT hash || '/' || status || '/' || createdAT || '/' || rawTx FROM coinTrx "
                                        "UNION ALL SELECT hash || '/' || status || '/' || createdAT || '/' || rawTx "
                                        "FROM tokenTrx")),
              (QStringList{hashOf('a') + QStringLiteral("/0/1700000000000/") + kBytes,
                           hashOf('b') + QStringLiteral("/0/1700000000000/0xc0")}));
}

// The nonces the chain ended for the wallet's own rows are told as the store
// opens and as rows are settled; a pending row, an imported one and a send
// refused before it left tell nothing.
TEST_F(StoreTest, TheNoncesOfEndedOwnRowsAreTold)
{
    eth::SentBytes::clear();
    QString coinAsset;
    for (const Chain &chain : run(db->getAllChain()))
        if (chain.chainId == QLatin1String("9898"))
            coinAsset = QString::number(chain.id);
    run(db->insertToken(tokenRow("0xt1", "BRVN", "9898")));
    const QString tokenAsset = QString::number(run(db->getTokensByChainID(QStringLiteral("9898"))).value(0).id);
    ASSERT_FALSE(coinAsset.isEmpty());
    const QString sender = QStringLiteral("0xAbCdEf0123456789aBcDeF0123456789AbCdEf01");
    const QString account = sender.toLower();
    const auto row = [&](char digit, const QString &nonce, qint64 status, qint64 notified = 0) {
        auto r = trxRow<CoinTrxCompanion>(hashOf(digit), "1");
        r.assetId = coinAsset;
        r.fromAddress = sender;
        r.nonce = nonce;
        r.status = std::optional<qint64>(status);
        r.isNotified = std::optional<qint64>(notified);
        return r;
    };
    run(db->insertCoinTrx(row('a', "4", 1)));
    auto reverted = trxRow<TokenTrxCompanion>(hashOf('b'), "1");
    reverted.assetId = tokenAsset;
    reverted.fromAddress = sender;
    reverted.nonce = QStringLiteral("6");
    reverted.status = std::optional<qint64>(3);
    run(db->insertTokenTrx(reverted));
    run(db->insertCoinTrx(row('c', "9", 0)));     // still pending
    run(db->insertCoinTrx(row('d', "20", 1, 1))); // imported
    auto refused = row('e', "30", 3);
    refused.hash = QStringLiteral("transfer error: insufficient funds");
    run(db->insertCoinTrx(refused));

    eth::SentBytes::clear(); // a new run
    reopen();
    EXPECT_EQ(run(db->getAllChain()).isEmpty(), false);
    EXPECT_EQ(eth::MinedNonces::next(9898, account), BigInt(7));
    EXPECT_EQ(eth::MinedNonces::next(137, account), std::nullopt);

    run(db->updateCoinTrxStatus(hashOf('c'), 1));
    EXPECT_EQ(eth::MinedNonces::next(9898, account), BigInt(10)) << "as it is settled";
    eth::SentBytes::clear();
}

} // namespace test_settled_rows

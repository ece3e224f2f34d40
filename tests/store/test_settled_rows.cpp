// What a write stored again under a row's hash does to the row, and what the
// store tells of the receipts the wallet read.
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

// What the wallet saw mined is read from its own rows as the store opens:
// those a receipt it read ended (with the block it named), whatever an import
// wrote over them since; not a pending row, an imported one, one whose nonce
// another transaction took, a send refused before it left, nor one the chain
// no longer holds (told off the chain instead, until its receipt is read again).
TEST_F(StoreTest, WhatTheWalletSawMinedIsReadAsTheStoreOpens)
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
    const auto store = [&](char digit, const QString &nonce, bool token = false, qint64 notified = 0) {
        if (token) {
            auto r = trxRow<TokenTrxCompanion>(hashOf(digit), "1");
            r.assetId = tokenAsset;
            r.fromAddress = sender;
            r.nonce = nonce;
            run(db->insertTokenTrx(r));
            return;
        }
        auto r = trxRow<CoinTrxCompanion>(hashOf(digit), "1");
        r.assetId = coinAsset;
        r.fromAddress = sender;
        r.nonce = nonce;
        r.isNotified = std::optional<qint64>(notified);
        run(db->insertCoinTrx(r));
    };
    store('a', "4");
    run(db->settleByReceipt(hashOf('a'), 1, QStringLiteral("120")));
    store('b', "6", true);
    run(db->settleByReceipt(hashOf('b'), 3, QString())); // its receipt named no block
    store('c', "9");                                     // still pending
    store('d', "8");
    run(db->settleByReceipt(hashOf('d'), 1, QStringLiteral("130")));
    auto listed = trxRow<CoinTrxCompanion>(hashOf('d'), "1"); // the explorer's view of it
    listed.assetId = coinAsset;
    listed.fromAddress = sender;
    listed.nonce = QStringLiteral("8");
    listed.isNotified = std::optional<qint64>(1);
    listed.status = std::optional<qint64>(1);
    (void)run(db->importCoinTrx({listed}));
    store('e', "20");
    run(db->settleSharedNonce({hashOf('e')}, QString(), 3)); // its nonce taken, no receipt
    auto refused = trxRow<CoinTrxCompanion>(QStringLiteral("transfer error: insufficient funds"), "1");
    refused.assetId = coinAsset;
    refused.nonce = QStringLiteral("30");
    refused.status = std::optional<qint64>(3);
    run(db->insertCoinTrx(refused));
    store('f', "40", false, 1); // imported
    run(db->updateCoinTrxStatus(hashOf('f'), 1));
    store('7', "50");
    run(db->settleByReceipt(hashOf('7'), 1, QStringLiteral("140")));
    store('8', "5");
    run(db->settleByReceipt(hashOf('8'), 1, QStringLiteral("125")));
    run(db->markOffChain({hashOf('7'), hashOf('8')}));               // the chain went back past them
    run(db->settleByReceipt(hashOf('8'), 1, QStringLiteral("126"))); // and mined it again
    RawDb raw(dbPath());
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT isNotified FROM coinTrx WHERE hash = ?"), {hashOf('d')}).toInt(), 1)
        << "the import wrote over it";

    eth::SentBytes::clear(); // a new run
    reopen();
    (void)run(db->getAllChain());
    run(eth::MinedNonces::loaded());
    QStringList seen;
    for (const eth::MinedReceipt &r : eth::MinedNonces::receiptsFrom(9898, account, 0))
        seen << QStringLiteral("%1@%2 %3")
                    .arg(QString::fromStdString(r.nonce.str()),
                         r.block ? QString::fromStdString(r.block->str()) : QStringLiteral("?"), r.hash);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("4@120 ") + hashOf('a'), QStringLiteral("5@126 ") + hashOf('8'),
                                 QStringLiteral("6@? ") + hashOf('b'), QStringLiteral("8@130 ") + hashOf('d')}));
    EXPECT_EQ(eth::MinedNonces::next(137, account), std::nullopt);
    EXPECT_TRUE(eth::MinedNonces::isOffChain(hashOf('7')));
    EXPECT_FALSE(eth::MinedNonces::isOffChain(hashOf('8')));
    eth::SentBytes::clear();
}

// A store of an earlier version kept no blocks: its own rows that ended by
// their receipt (Confirm, or Failed with the fee it kept) count as mined in a
// block not known; a Failed row without a fee (its nonce taken) does not, nor
// an imported one.
TEST_F(StoreTest, RowsOfAnEarlierVersionThatEndedByTheirReceiptCount)
{
    (void)run(db->getAllChain());
    db.reset();
    {
        RawDb raw(dbPath());
        for (const char *table : {"coinTrx", "tokenTrx"})
            for (const char *column : {"minedBlock", "leftChain"})
                raw.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column));
        const auto row = [&raw](char digit, const char *nonce, int status, const char *fee, int notified,
                                const char *bytes) {
            raw.exec(QStringLiteral("INSERT INTO coinTrx (assetId, hash, fromAddress, toAddress, value, fee, nonce, status, "
                                    "userAction, isNotified, createdAT, rawTx) VALUES ('1', ?, ?, ?, '1', ?, ?, ?, 0, ?, "
                                    "'1700000000000', ?)"),
                     {hashOf(digit), kAddrA, kAddrB, QString::fromLatin1(fee), QString::fromLatin1(nonce), status, notified,
                      bytes ? QVariant(QString::fromLatin1(bytes)) : QVariant()});
        };
        row('a', "2", 1, "0.0001", 0, nullptr);
        row('b', "3", 3, "0.0001", 0, nullptr);  // reverted
        row('c', "5", 3, "", 0, nullptr);        // its nonce taken
        row('d', "4", 1, "0.0001", 1, "0xf86c"); // an import wrote over it
        row('e', "7", 1, "0.0001", 1, nullptr);  // imported
        row('f', "6", 0, "0.0001", 0, nullptr);  // pending
    }
    eth::SentBytes::clear();
    reopen();
    (void)run(db->getAllChain());
    run(eth::MinedNonces::loaded());
    QStringList nonces;
    for (const eth::MinedReceipt &r : eth::MinedNonces::receiptsFrom(9898, kAddrA, 0)) {
        nonces << QString::fromStdString(r.nonce.str());
        EXPECT_FALSE(r.block.has_value());
    }
    EXPECT_EQ(nonces, (QStringList{"2", "3", "4"}));
    eth::SentBytes::clear();
}

} // namespace test_settled_rows

/*
 * Builds ready-made wallet, token and balance companions for the store tests: the caller gives the
 * values a test checks, the rest is fixed filler, and inserting the row is left to the test.
 */
#include "StoreFixture.h"

namespace store_test {

void settle()
{
    // A handler that runs in one pass may queue further events, so three passes are made. None of
    // them waits for work that is not queued yet.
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
    // Text, not a number: the same word updateBalance stores in this column.
    c.balanceLastUpdate = QStringLiteral("true");
    c.chainId = std::optional<QString>(chainId);
    c.assetType = std::optional<qint64>(assetType);
    return c;
}

} // namespace store_test

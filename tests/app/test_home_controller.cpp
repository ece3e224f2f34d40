// The home screen's state on a real store file: how it merges the wallet,
// token, balance and transaction deliveries, which network it settles on,
// and what a network pick or a removed wallet does to it.
#include "HomeFixture.h"
#include "app/modules/home/WalletView.h"
#include "core/storage/Storage.h"
#include "ui/widgets/ReadNote.h"

using app_test::flush;
using app_test::spinUntil;

namespace {

QStringList tickers(const QList<AssetsModel> &assets)
{
    QStringList out;
    for (const AssetsModel &a : assets)
        out << a.ticker;
    return out;
}

QStringList names(const QList<Wallet> &wallets)
{
    QStringList out;
    for (const Wallet &w : wallets)
        out << w.walletName;
    return out;
}

QList<qint64> ids(const QList<TransactionModel> &transactions)
{
    QList<qint64> out;
    for (const TransactionModel &t : transactions)
        out << t.id;
    return out;
}

class HomeControllerTest : public app_test::HomeStoreTest
{
protected:
    HomeController *openHome() { return HomeStoreTest::openHome()->controller(); }

    void addCoinTrx(const QString &hash, const QString &from, const QString &to, const QString &createdAt,
                    const Chain &chain)
    {
        run(db->addTransaction(QString::number(chain.id), false, hash, from, to, QStringLiteral("1.5"),
                               QStringLiteral("0.0001"), QStringLiteral("1"), Status::Pending, false, createdAt));
    }
};

} // namespace

TEST_F(HomeControllerTest, WalletsMergeAndTheFirstIsSelectedAfterItArrives)
{
    HomeController *home = openHome();
    // No wallet: nothing selected, but the network, its coin and its
    // balances are followed all the same.
    EXPECT_TRUE(home->wallets().isEmpty());
    EXPECT_FALSE(home->selectedWallet());
    ASSERT_TRUE(home->selectedChain());
    EXPECT_EQ(home->selectedChain()->id, mainnet.id);
    EXPECT_EQ(home->assets().first().name, QStringLiteral("Mainnet"));
    EXPECT_EQ(home->selectedAsset()->ticker, QStringLiteral("BRV"));
    EXPECT_FALSE(storage().contains(HomeController::kSelectedChainKey));

    const qint64 first = addWallet(QStringLiteral("First"), 1);
    ASSERT_TRUE(spinUntil([&] { return home->selectedWallet().has_value(); }));
    EXPECT_EQ(home->selectedWallet()->id, first);
    EXPECT_EQ(home->walletCardKeys().size(), 1);
    // Its transactions are followed at once.
    addCoinTrx(QStringLiteral("0x") + QString(64, QLatin1Char('a')), address(1), address(9), QStringLiteral("1000"),
               mainnet);
    ASSERT_TRUE(spinUntil([&] { return home->transactions().size() == 1; }));

    // A second wallet is listed, not selected; a changed row keeps its place
    // and its card's key.
    addWallet(QStringLiteral("Second"), 2);
    ASSERT_TRUE(spinUntil([&] { return home->wallets().size() == 2; }));
    const WalletCardKeyRef firstKey = home->walletCardKeys().first();
    WalletCompanion renamed;
    renamed.id = first;
    renamed.walletName = QStringLiteral("Renamed");
    renamed.walletAddress = address(1);
    renamed.walletMnemonic = QStringLiteral("m");
    renamed.walletPrivateKey = QStringLiteral("k");
    renamed.walletPublicKey = QStringLiteral("p");
    run(db->database().insertNewWallet(renamed));
    ASSERT_TRUE(spinUntil([&] { return home->wallets().first().walletName == QLatin1String("Renamed"); }));
    EXPECT_EQ(names(home->wallets()), (QStringList{"Renamed", "Second"}));
    EXPECT_EQ(home->walletCardKeys().size(), 2);
    EXPECT_EQ(home->walletCardKeys().first(), firstKey);
    EXPECT_EQ(home->selectedWallet()->id, first);
}

TEST_F(HomeControllerTest, ARemovedWalletLeavesTheListAndTheSelectionMoves)
{
    const qint64 a = addWallet(QStringLiteral("A"), 1);
    const qint64 b = addWallet(QStringLiteral("B"), 2);
    const qint64 c = addWallet(QStringLiteral("C"), 3);
    addCoinTrx(QStringLiteral("0x") + QString(64, QLatin1Char('1')), address(1), address(9), QStringLiteral("1000"),
               mainnet);
    HomeController *home = openHome();
    ASSERT_TRUE(spinUntil([&] { return home->selectedWallet().has_value(); }));
    home->onSelectWallet(home->wallets().at(1), 1);
    const WalletCardKeyRef keyOfC = home->walletCardKeys().at(2);

    // A wallet that is not selected goes with its key; the selection stays.
    run(db->removeWallet(c));
    ASSERT_TRUE(spinUntil([&] { return home->wallets().size() == 2; }));
    EXPECT_FALSE(home->walletCardKeys().contains(keyOfC));
    EXPECT_EQ(home->selectedWallet()->id, b);

    // The selected one goes: the first remaining wallet is selected, with its
    // transactions.
    run(db->removeWallet(b));
    ASSERT_TRUE(spinUntil([&] { return home->wallets().size() == 1; }));
    EXPECT_EQ(home->walletCardKeys().size(), 1);
    ASSERT_TRUE(home->selectedWallet());
    EXPECT_EQ(home->selectedWallet()->id, a);
    ASSERT_TRUE(spinUntil([&] { return home->transactions().size() == 1; }));

    // The last one goes: nothing is selected and its transactions go too.
    run(db->removeWallet(a));
    ASSERT_TRUE(spinUntil([&] { return home->wallets().isEmpty(); }));
    EXPECT_FALSE(home->selectedWallet());
    EXPECT_TRUE(home->transactions().isEmpty());
    EXPECT_TRUE(view->walletView()->cards().isEmpty());

    // A wallet made afterwards is selected as the first one is.
    const qint64 d = addWallet(QStringLiteral("D"), 4);
    ASSERT_TRUE(spinUntil([&] { return home->selectedWallet().has_value(); }));
    EXPECT_EQ(home->selectedWallet()->id, d);
}

TEST_F(HomeControllerTest, ANetworkPickStoresItsRowIdAndRebuildsTheAssetsCoinFirst)
{
    run(db->addToken(QStringLiteral("Brevane Token"), QStringLiteral("BRVN"), std::nullopt, 18, address(100),
                     mainnet.chainId));
    run(db->addToken(QStringLiteral("Wrapped Matic"), QStringLiteral("WMATIC"), std::nullopt, 18, address(101),
                     polygon.chainId));
    addWallet(QStringLiteral("A"), 1);
    addCoinTrx(QStringLiteral("0x") + QString(64, QLatin1Char('2')), address(1), address(9), QStringLiteral("1000"),
               mainnet);
    HomeController *home = openHome();
    ASSERT_TRUE(spinUntil([&] { return home->assets().size() == 2 && home->transactions().size() == 1; }));
    EXPECT_EQ(tickers(home->assets()), (QStringList{"BRV", "BRVN"}));

    home->onNodeSelect(polygon);
    EXPECT_EQ(storage().read(HomeController::kSelectedChainKey).toString(), QString::number(polygon.id));
    // At once: no assets, the old selection until the new chain row arrives.
    EXPECT_TRUE(home->assets().isEmpty());
    EXPECT_EQ(home->selectedAsset()->ticker, QStringLiteral("BRV"));
    ASSERT_TRUE(spinUntil([&] { return home->assets().size() == 2; }));
    EXPECT_EQ(tickers(home->assets()), (QStringList{"MATIC", "WMATIC"}));
    EXPECT_EQ(home->selectedAsset()->ticker, QStringLiteral("MATIC"));
    EXPECT_EQ(home->selectedAsset()->name, QStringLiteral("Polygon"));
    EXPECT_TRUE(home->transactions().isEmpty());
    EXPECT_FALSE(home->reloadTokens());

    // The next start opens on the stored network.
    home = openHome();
    EXPECT_EQ(home->selectedChain()->id, polygon.id);
}

TEST_F(HomeControllerTest, TheStoredNetworkIsUsedAndAStaleOneFallsBackToTheFirst)
{
    const QList<QStringList> debugRows = rows(QStringLiteral("SELECT id FROM chain WHERE isDebug = 1"));
    ASSERT_EQ(debugRows.size(), 1);
    struct Case
    {
        const char *what;
        std::optional<QJsonValue> stored;
        qint64 expected;
    };
    const QList<Case> cases{
        {"absent", std::nullopt, mainnet.id},
        {"the second network", QJsonValue(QString::number(polygon.id)), polygon.id},
        {"the hidden test network", QJsonValue(debugRows.first().first()), mainnet.id},
        {"a row that does not exist", QJsonValue(QStringLiteral("999")), mainnet.id},
        {"no number", QJsonValue(QStringLiteral("abc")), mainnet.id},
        {"empty", QJsonValue(QString()), mainnet.id},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored)
            storage().write(HomeController::kSelectedChainKey, *c.stored);
        else
            storage().remove(HomeController::kSelectedChainKey);
        HomeController *home = openHome();
        ASSERT_TRUE(home->selectedChain());
        EXPECT_EQ(home->selectedChain()->id, c.expected);
        EXPECT_EQ(home->assets().first().id, QString::number(c.expected));
        // The key is left as it was until the user picks a network.
        EXPECT_EQ(storage().read(HomeController::kSelectedChainKey), c.stored.value_or(QJsonValue(QJsonValue::Undefined)));
    }
}

TEST_F(HomeControllerTest, ATokenWithAListedTickerOnlyBringsItsPrice)
{
    addWallet(QStringLiteral("A"), 1);
    HomeController *home = openHome();
    ASSERT_TRUE(spinUntil([&] { return home->selectedWallet().has_value(); }));
    // A token row named like the coin: no second "BRV", the coin takes its price.
    run(db->addToken(QStringLiteral("Look-alike"), QStringLiteral("BRV"), std::nullopt, 18, address(102), mainnet.chainId));
    run(db->database().updateTokenPrice(QStringLiteral("BRV"), QStringLiteral("7.5")));
    ASSERT_TRUE(spinUntil([&] { return home->assets().first().usdValue == QStringLiteral("7.5"); }));
    EXPECT_EQ(tickers(home->assets()), (QStringList{"BRV"}));
    // The selected coin is that same entry, so its price follows too; and
    // the chain row's price still reaches it.
    EXPECT_EQ(home->selectedAsset()->usdValue, QStringLiteral("7.5"));
    run(db->database().updatePrice(QStringLiteral("BRV"), QStringLiteral("2.25")));
    ASSERT_TRUE(spinUntil([&] { return home->selectedAsset()->usdValue == QStringLiteral("2.25"); }));
    EXPECT_EQ(tickers(home->assets()), (QStringList{"BRV"}));
}

TEST_F(HomeControllerTest, TotalsCountMissingOrUnreadableValuesAsZero)
{
    run(db->addToken(QStringLiteral("Brevane Token"), QStringLiteral("BRVN"), std::nullopt, 18, address(100),
                     mainnet.chainId));
    const QString brvn = rows(QStringLiteral("SELECT id FROM token WHERE tokenTicker = 'BRVN'")).first().first();
    run(db->database().updatePrice(QStringLiteral("BRV"), QStringLiteral("2.5")));
    run(db->database().updateTokenPrice(QStringLiteral("BRVN"), QStringLiteral("0.5")));
    const QString w1 = QString::number(addWallet(QStringLiteral("W1"), 1));
    const QString w2 = QString::number(addWallet(QStringLiteral("W2"), 2));
    const qint64 w3 = addWallet(QStringLiteral("W3"), 3);
    const QString coin = QString::number(mainnet.id);
    run(db->updateBalance(coin, w1, QStringLiteral("2"), mainnet.chainId, false));
    run(db->updateBalance(brvn, w1, QStringLiteral("10"), mainnet.chainId, true));
    run(db->updateBalance(QString::number(polygon.id), w1, QStringLiteral("100"), polygon.chainId, false));
    run(db->updateBalance(coin, w2, QStringLiteral("not a number"), mainnet.chainId, false));
    run(db->updateBalance(QStringLiteral("999"), w2, QStringLiteral("4"), mainnet.chainId, true)); // no token row: no price

    HomeController *home = openHome();
    ASSERT_TRUE(spinUntil([&] { return home->walletFiatTotals().size() == 2 && home->selectedWallet(); }));
    const QMap<qint64, QString> expected{{w1.toLongLong(), QStringLiteral("10.0")},
                                         {w2.toLongLong(), QStringLiteral("0.0")}};
    EXPECT_EQ(home->walletFiatTotals(), expected);
    EXPECT_FALSE(home->walletFiatTotals().contains(w3));
    EXPECT_EQ(home->coinBalances().value(w2.toLongLong()).value(coin), QStringLiteral("not a number"));
    EXPECT_EQ(home->tokenBalances().value(w1.toLongLong()).value(brvn), QStringLiteral("10"));

    // The screen draws the unreadable balance as 0 (W2 selected).
    home->onSelectWallet(home->wallets().at(1), 1);
    flush();
    auto *line = view->findChild<QWidget *>(QStringLiteral("balanceLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->accessibleName(), QStringLiteral("0.0000 BRV"));
    // Cards show the totals; a wallet none of whose balances is stored says
    // they are being read, never $0.
    QStringList balances;
    for (WalletCardItem *card : view->walletView()->cards())
        balances << card->balance();
    EXPECT_EQ(balances, (QStringList{"10.0", "0.0", ui::kReadingValue}));
}

TEST_F(HomeControllerTest, TransactionsKeepTheirFirstOrderNewOnesGoOnTopChangedOnesStay)
{
    addWallet(QStringLiteral("A"), 1);
    const QString hash1 = QStringLiteral("0x") + QString(64, QLatin1Char('1'));
    const QString hash2 = QStringLiteral("0x") + QString(64, QLatin1Char('2'));
    const QString hash3 = QStringLiteral("0x") + QString(64, QLatin1Char('3'));
    addCoinTrx(hash1, address(1), address(9), QStringLiteral("1000"), mainnet);
    addCoinTrx(hash2, address(9), address(1), QStringLiteral("3000"), mainnet);
    // Another wallet's and another network's transfers are not listed.
    addCoinTrx(QStringLiteral("0x") + QString(64, QLatin1Char('4')), address(8), address(9), QStringLiteral("2000"),
               mainnet);
    addCoinTrx(QStringLiteral("0x") + QString(64, QLatin1Char('5')), address(1), address(9), QStringLiteral("2000"),
               polygon);
    HomeController *home = openHome();
    ASSERT_TRUE(spinUntil([&] { return home->transactions().size() == 2; }));
    const qint64 id1 = home->transactions().at(1).id;
    const qint64 id2 = home->transactions().at(0).id;
    EXPECT_EQ(home->transactions().at(0).hash, hash2);

    // Older by its time, still on top: it came later.
    addCoinTrx(hash3, address(1), address(9), QStringLiteral("2000"), mainnet);
    ASSERT_TRUE(spinUntil([&] { return home->transactions().size() == 3; }));
    const qint64 id3 = home->transactions().at(0).id;
    EXPECT_EQ(home->transactions().at(0).hash, hash3);
    EXPECT_EQ(ids(home->transactions()), (QList<qint64>{id3, id2, id1}));

    run(db->changeTrxUserStatus(hash1, Status::Confirm));
    ASSERT_TRUE(spinUntil([&] { return home->transactions().at(2).status == 1; }));
    EXPECT_EQ(ids(home->transactions()), (QList<qint64>{id3, id2, id1}));

    // Another asset starts the list over.
    home->onSelectAsset(home->assets().first());
    EXPECT_TRUE(home->transactions().isEmpty());
    ASSERT_TRUE(spinUntil([&] { return home->transactions().size() == 3; }));
    EXPECT_EQ(home->transactions().at(0).hash, hash2);
}

// Row types, companions, the write check and the view records.
#include "StoreFixture.h"

#include "core/models/AssetsModel.h"
#include "core/models/TransactionModel.h"
#include "store/ModelBuilders.h"

using namespace store_test;

namespace {
// chainId is left unset on purpose, so that the tests can see how each output form treats an
// absent value.
Balance balanceWithoutChain()
{
    Balance b;
    b.id = 4;
    b.assetId = "2";
    b.walletId = "1";
    b.walletBalance = "1.5";
    b.balanceLastUpdate = "true";
    b.assetType = 1;
    return b;
}
} // namespace

// The forms treat an absent value differently. JSON keeps the key with null and the text form
// prints null, but toColumns leaves the column out, so writing such a row does not mention chainId
// at all.
TEST(Rows, ColumnMapsJsonAndTextForms)
{
    const Balance b = balanceWithoutChain();
    EXPECT_EQ(b.toJson().keys(),
              QStringList({"id", "assetId", "walletId", "walletBalance", "balanceLastUpdate", "chainId", "assetType"}));
    EXPECT_TRUE(b.toJson().contains("chainId"));
    EXPECT_TRUE(b.toJson().value("chainId").isNull());
    // Ids keep their 64-bit type in the JSON values and are not narrowed to int.
    EXPECT_EQ(b.toJson().value("id").typeId(), QMetaType::LongLong);
    EXPECT_EQ(b.toJson().toJsonText(), R"({"id":4,"assetId":"2","walletId":"1","walletBalance":"1.5",)"
                                       R"("balanceLastUpdate":"true","chainId":null,"assetType":1})");
    QStringList names;
    for (const auto &entry : b.toColumns())
        names << entry.first;
    EXPECT_EQ(names, QStringList({"id", "assetId", "walletId", "walletBalance", "balanceLastUpdate", "assetType"}));
    EXPECT_EQ(b.toString(), "Balance(id: 4, assetId: 2, walletId: 1, walletBalance: 1.5, balanceLastUpdate: true, "
                            "chainId: null, assetType: 1)");

    Chain c;
    c.chainName = "Polygon";
    EXPECT_TRUE(c.toString().startsWith("Chain(id: 0, chainName: Polygon,"));
    EXPECT_TRUE(c.toString().contains("blockExplorerUrl: null"));
    EXPECT_EQ(Transactions().toJson().keys().first(), "id");
    EXPECT_EQ(Transactions().toJson().size(), 13);
}

TEST(Rows, EqualityAndHashCoverEveryFieldAndTheType)
{
    Wallet a;
    a.id = 1;
    a.walletName = "Main";
    a.walletAddress = "0xabc";
    Wallet b = a;
    EXPECT_EQ(a, b);
    // Equal rows must hash alike or a QSet would keep duplicates. The seed is fixed at 0 so that
    // both sides are comparable.
    EXPECT_EQ(qHash(a, 0), qHash(b, 0));
    b.id = 2;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a, 0), qHash(b, 0));
    Balance x = balanceWithoutChain(), y = balanceWithoutChain();
    // This sets the optional to a null QString, so it has a value, unlike the unset one in x.
    y.chainId = QString();
    EXPECT_NE(x, y); // absent and present-empty differ
    // Coin and token transactions share most of their columns, so comparing one with the other by
    // mistake is ruled out at compile time.
    static_assert(!std::equality_comparable_with<CoinTrx, TokenTrx>);
    QSet<Wallet> set{a, a, b};
    EXPECT_EQ(set.size(), 2);
}

// A slot has three states: absent, present with NULL, and present with a value. Only present slots
// become columns, which is what lets a companion with just a price update that column and leave
// the rest of the row alone.
TEST(Rows, CompanionsHoldOnlyPresentSlots)
{
    WalletCompanion w = StoreTest::walletRow("0xabc");
    EXPECT_EQ(w.toString(),
              "WalletCompanion(id: absent, walletName: Value(Main), walletAddress: Value(0xabc), "
              "walletMnemonic: Value(enc-mnemonic), walletPrivateKey: Value(enc-key), walletPublicKey: Value(xpub))");

    TokenCompanion price;
    price.tokenPriceUSD = "1.25";
    ASSERT_EQ(price.toColumns().size(), 1);
    EXPECT_EQ(price.toColumns()[0].first, "tokenPriceUSD");

    TokenCompanion nullIcon;
    nullIcon.tokenIcon = std::nullopt; // present, writes NULL
    ASSERT_EQ(nullIcon.toColumns().size(), 1);
    EXPECT_TRUE(nullIcon.toColumns()[0].second.isNull());
    EXPECT_TRUE(TokenCompanion().toColumns().isEmpty());
}

// The check works on the column map alone. An insert needs every required column, while an update
// may leave columns out; in both, a plain NULL for a NOT NULL column is refused.
TEST_F(StoreTest, WriteCheckRefusesBeforeAnySql)
{
    WalletCompanion noKey = walletRow(kAddrA);
    noKey.walletPublicKey = Slot<QString>();
    CoinTrxCompanion nullHash;
    nullHash.hash = QString(); // a null text is stored as "", never as NULL
    // The maps are built by hand because a companion cannot carry NULL for hash: its slot holds a
    // QString, and a null one is written as empty text.
    const ColumnMap nullNotNull{{"hash", SqlValue(QVariant())}};
    const ColumnMap nullOptional{{"createdAT", SqlValue(QVariant())}};
    // The value of an SQL expression is known only to SQLite, so the check lets it pass even for a
    // NOT NULL column.
    const ColumnMap expression{{"hash", SqlValue::sql("\"excluded\".\"hash\"")}};
    ChainCompanion fiatOnly;
    fiatOnly.fiatValue = "2";

    const struct
    {
        const char *name;
        const TableDescriptor &table;
        ColumnMap values;
        WriteKind kind;
        QStringList refused;
    } cases[] = {
        {"wallet insert without public key", db->wallet(), noKey.toColumns(), WriteKind::Insert, {"walletPublicKey"}},
        {"wallet update without public key", db->wallet(), noKey.toColumns(), WriteKind::Update, {}},
        {"chain update of the price only", db->chain(), fiatOnly.toColumns(), WriteKind::Update, {}},
        {"chain insert of the price only",
         db->chain(),
         fiatOnly.toColumns(),
         WriteKind::Insert,
         {"chainName", "chainTicker", "chainId", "chainIcon", "chainCoinDecimal", "primaryRPCUrl", "primaryWSRPCUrl"}},
        {"NULL hash", db->coinTrx(), nullNotNull, WriteKind::Update, {"hash"}},
        {"NULL createdAT", db->coinTrx(), nullOptional, WriteKind::Update, {}},
        {"expression for hash", db->coinTrx(), expression, WriteKind::Update, {}},
        {"null text is not NULL", db->coinTrx(), nullHash.toColumns(), WriteKind::Update, {}},
    };
    // For the chain insert with only a price, seven columns are refused. fiatValue is given, the
    // explorer address and the two flags may be NULL, and id is not demanded because SQLite
    // assigns it.
    for (const auto &c : cases) {
        QStringList refused;
        for (const auto &r : c.table.checkWrite(c.values, c.kind))
            refused << r.column;
        EXPECT_EQ(refused, c.refused) << c.name;
    }
    EXPECT_EQ(db->balance().requiredColumns(), QStringList({"assetId", "walletId", "walletBalance", "balanceLastUpdate"}));

    // A refused insert leaves the table as it was.
    EXPECT_TRUE(failure(db->insertNewWallet(noKey)).contains("walletPublicKey"));
    EXPECT_TRUE(run(db->getAllWallets()).isEmpty());
}

// An alias changes the name used in statements but not the table it stands for. SQLite's upsert
// calls the incoming row "excluded", and the columns carry that name too, so they refer to the new
// values and not the stored ones.
TEST_F(StoreTest, DescriptorsNamesAliasesAndStatements)
{
    const TableDescriptor excluded = db->token().aliased("excluded");
    EXPECT_EQ(excluded.tableName(), "token");
    EXPECT_EQ(excluded.nameInStatements(), "excluded");
    EXPECT_EQ(excluded.columns()[2].tableName, "excluded");
    // The alias counts in equality and hash, so the plain and the aliased descriptor are different
    // keys, while two separately made aliases of one name are the same key.
    EXPECT_FALSE(excluded == db->token());
    EXPECT_TRUE(db->token().aliased("excluded") == excluded);
    EXPECT_EQ(qHash(db->token().aliased("excluded")), qHash(excluded));
    EXPECT_EQ(db->balance().addColumnStatement("chainId"),
              "ALTER TABLE \"balance\" ADD COLUMN \"chainId\" TEXT DEFAULT NULL;");
    EXPECT_TRUE(db->wallet().createStatement().startsWith(
        "CREATE TABLE IF NOT EXISTS \"wallet\" (\"id\" INTEGER NOT NULL PRIMARY KEY, "));
    EXPECT_TRUE(db->wallet().createStatement().endsWith("\"walletPublicKey\" TEXT NOT NULL);"));
    QStringList tables;
    for (const TableDescriptor *t : db->allTables())
        tables << t->tableName();
    // This is also the order in which a new file gets its tables.
    EXPECT_EQ(tables, QStringList({"balance", "chain", "token", "transactions", "coinTrx", "tokenTrx", "wallet"}));
}

TEST(ViewRecords, KeysInOrderAndAbsentValuesAsNull)
{
    Token t;
    t.id = 5;
    t.tokenContract = "0xc0";
    t.tokenName = "Six";
    t.tokenTicker = "SIX";
    t.tokenDecimal = 6;
    t.tokenPriceUSD = "0";
    AssetsModel token = model_builders::tokenAsset(t, "137");
    // Clearing the value shows that an unset field stays in the JSON as null, so readers can rely
    // on the full list of keys.
    token.usdValue.reset();
    const JsonFields json = token.toJson();
    EXPECT_EQ(json.keys(), QStringList({"id", "icon", "name", "ticker", "decimal", "balance", "usdValue", "contractAddress",
                                        "assetType", "chainId"}));
    EXPECT_TRUE(json.value("icon").isNull());
    EXPECT_TRUE(json.value("usdValue").isNull());
    EXPECT_EQ(json.value("decimal").toInt(), 18); // whatever tokenDecimal says
    EXPECT_EQ(json.value("assetType").toString(), "token");
    EXPECT_EQ(json.value("balance").toString(), "0");

    // Status, action and time are left unset in the row. The view record has no absent state for
    // them and shows 0, 0 and the text "0".
    CoinTrx row;
    row.id = 9;
    row.hash = "0xh";
    row.value = "1";
    const TransactionModel tx = model_builders::transaction(row);
    EXPECT_EQ(tx.status, 0);
    EXPECT_EQ(tx.action, 0);
    EXPECT_EQ(tx.dateTime, "0");
    EXPECT_EQ(tx.toJson().keys(),
              QStringList({"id", "hash", "from", "to", "value", "fee", "nonce", "status", "action", "dateTime"}));
    EXPECT_EQ(tx.toJson().value("id").typeId(), QMetaType::LongLong);
    EXPECT_EQ(tx.toJson().value("status").typeId(), QMetaType::Int);
}

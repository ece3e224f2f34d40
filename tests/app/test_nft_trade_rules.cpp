// What the NFT writes and the detail panel decide without widgets: the sell
// price keypad, the receiver check (EIP-55 examples, the own address in any
// form), the buy dialog's texts and totals, and the panel's transfers, actions and
// texts.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "app/modules/nft/NftMintRules.h"
#include "app/modules/nft/detail/NftDetailRows.h"
#include "app/modules/nft/trade/NftConfirmDialog.h"
#include "app/modules/nft/trade/NftTradeRules.h"
#include "core/nft/NftMarketPlaceService.h"
#include "support/QStringPrinting.h"

namespace test_nft_trade_rules {

namespace rules = nft_trade_rules;
using nft_detail::Action;

namespace {
// Each character a key: digits, "." the decimal point, "<" backspace.
QString typed(const QString &keys, QString price = QStringLiteral("0"))
{
    // Feeds the keys one at a time, each rule taking the price text so far and returning the next.
    // With "1.23456<6" the text reaches "1.2345", the 6 is ignored as a fifth decimal, "<" leaves
    // "1.234" and the last 6 gives "1.2346".
    for (const QChar key : keys) {
        if (key == u'.')
            price = rules::dot(price);
        else if (key == u'<')
            price = rules::backspace(price);
        else
            price = rules::keyTap(price, QString(key));
    }
    return price;
}

// Kept in lower case, so the checksummed and unprefixed own-address cases below match only if the
// check normalises the typed text first.
const QString kWallet = QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94");
} // namespace

TEST(NftTradeRules, TheSellKeypad)
{
    // The expected text and its validity are separate: a half-typed price such as "0." must stay
    // on screen although it cannot be listed yet.
    const struct
    {
        const char *keys;
        const char *price;
        bool valid;
    } cases[] = {
        {"005", "5", true},
        {".5", "0.5", true},
        {"1.23456", "1.2345", true},
        {"1.23456<", "1.234", true},
        {"1.23456<6", "1.2346", true},
        {"0.", "0.", false},
        {"0.0", "0.0", false},
        {"0.0000", "0.0000", false},
        {"0.0001", "0.0001", true},
        {"5.", "5.", true},
        {"5..", "5.", true},
        {"5<", "0", false},
        {"<", "0", false},
        {"12<", "1", true},
        {"123456789012345678901234", "123456789012345678901234", true},
    };
    for (const auto &c : cases) {
        const QString price = typed(QString::fromLatin1(c.keys));
        EXPECT_EQ(price, QString::fromLatin1(c.price)) << c.keys;
        // Zero in any spelling is refused, while "5." passes because a trailing point still reads
        // as 5.
        EXPECT_EQ(rules::isPositive(price), c.valid) << c.keys;
    }
    // The largest uint256 is about 1.158 x 10^77 wei. Divided by 10^18 wei per coin, that is
    // ...039457.584 coins, so ...457.5 fits and ...458 is just over.
    EXPECT_TRUE(rules::fitsUint256(QStringLiteral("115792089237316195423570985008687907853269984665640564039457.5")));
    EXPECT_FALSE(rules::fitsUint256(QStringLiteral("115792089237316195423570985008687907853269984665640564039458")));
    // 10^60 coins are 10^78 wei, past the limit by a whole digit.
    EXPECT_FALSE(rules::fitsUint256(QStringLiteral("1") + QString(60, u'0')));
}

TEST(NftTradeRules, TheReceiverCheck)
{
    // The four outcomes, as error text, warning text and whether the address may be used. Empty
    // input gives neither text but still does not allow going on.
    const rules::ReceiverCheck none{};
    const rules::ReceiverCheck invalid{rules::kNotValid, {}, false};
    const rules::ReceiverCheck own{{}, rules::kOwnAddress, false};
    const rules::ReceiverCheck valid{{}, {}, true};
    const struct
    {
        // One space counts as nothing typed, but two spaces are already an invalid address. Mixed
        // case must match its checksum, while all lower case carries no checksum and is accepted.
        QString text;
        rules::ReceiverCheck check;
    } cases[] = {
        {"", none},
        {" ", none},
        {"  ", invalid},
        {"0x123", invalid},
        // The EIP-55 examples, and a letter's case changed in one of them.
        {"0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed", valid},
        {"0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359", valid},
        {"0xdbF03B407c01E7cD3CBea99509d93f8DDDC8C6FB", valid},
        {"0xD1220A0cf47c7B9Be7A2E6BA89F429762e7b9aDb", valid},
        {"0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAeD", invalid},
        {"  0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed ", valid},
        // The own address in every accepted form.
        {kWallet, own},
        {"0x9858EfFD232B4033E47d90003D41EC34EcaEda94", own},
        {"  0x9858EfFD232B4033E47d90003D41EC34EcaEda94  ", own},
        {"9858effd232b4033e47d90003d41ec34ecaeda94", own},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rules::checkReceiver(c.text, kWallet), c.check) << c.text.toStdString();
    // The normalised form is trimmed, lower case and prefixed with 0x. Text that fails the check
    // gives an empty string, so a caller has to treat empty as no receiver.
    EXPECT_EQ(rules::normalisedReceiver(" 0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed  "),
              "0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed");
    EXPECT_EQ(rules::normalisedReceiver("5aaeb6053f3e94c9b9a09f33669435e7ef1beaed"),
              "0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed");
    EXPECT_EQ(rules::normalisedReceiver("0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAeD"), "");
}

TEST(NftTradeRules, TheBuyDialogsPrice)
{
    // One coin in wei. BigInt division drops the remainder, so coin * 3 / 2 multiplies first and
    // stays exact, while coin / 3 is 333333333333333333 wei.
    const BigInt coin("1000000000000000000");
    EXPECT_EQ(rules::priceHeadline(nft_mint_rules::coins(coin * 3 / 2)), "1.5000 BRV");
    EXPECT_EQ(rules::priceHeadline(nft_mint_rules::coins(coin / 3)), "0.3333 BRV");
    EXPECT_EQ(nft_mint_rules::coins(coin * 2).toString(), "2");
    // Exact to the wei: a double would drop the last digits.
    EXPECT_EQ(nft_mint_rules::coins(BigInt("123456789012345678901")).toString(), "123.456789012345678901");

    // The total the buy dialog shows: the price plus gas x gas price, rounded
    // up where the amount display cuts it.
    const struct
    {
        // Price and gas price are in wei, gas in units; fee and total are the expected texts in
        // coins.
        const char *price, *gas, *gasPrice, *fee, *total;
    } cases[] = {
        {"2000000000000000000", "150000", "20000000000", "0.003000000000000000", "2.003"},
        {"1", "21000", "1", "0.000000000000021000", "0.00000000000002101"},
        // A fee with 18 significant digits, which a double would round.
        {"1000000000000000000", "123457", "1000000000007", "0.123457000000864199", "1.1235"},
        {"123456789012345678901", "987654321", "1234567891", "1.219326312114007011", "124.6762"},
    };
    for (const auto &c : cases) {
        // The fee is gas times gas price, moved 18 places: 150000 x 20000000000 is
        // 3000000000000000 wei, or 0.003 coins.
        const Big fee = NftMarketPlaceService::feeInCoins({BigInt(c.gas), BigInt(c.gasPrice)});
        EXPECT_EQ(fee.toStringAsFixed(18), c.fee) << c.gas << " x " << c.gasPrice;
        // The last case shows the rounding direction: 123.456789... + 1.219326... is
        // 124.676115..., shown as 124.6762 where rounding to nearest would give 124.6761. For tiny
        // totals four significant digits are kept, so 21001 wei becomes 0.00000000000002101.
        EXPECT_EQ(nft_trade::feeText(nft_mint_rules::coins(BigInt(c.price)) + fee), c.total) << c.price;
    }
}

TEST(NftDetailRows, TransfersActionsAndTexts)
{
    const QJsonObject good{
        {"tx_hash", "0x" + QString(64, 'a')}, {"method", "transferFrom"}, {"timestamp", "2024-03-05T12:00:00.000000Z"}};
    QJsonObject noMethod = good;
    noMethod.remove("method");
    // The readable item after the broken one tells stopping from skipping: skipping would give
    // three transfers, not two.
    const QJsonObject answer{{"items", QJsonArray{good, good, noMethod, good}}};
    EXPECT_EQ(nft_detail::transfers(answer).size(), 2) << "the list ends at the first unreadable item";
    EXPECT_TRUE(nft_detail::transfers(QJsonObject{{"items", QJsonArray{}}}).isEmpty());
    EXPECT_TRUE(nft_detail::transfers(std::nullopt).isEmpty());

    const nft_detail::TrxItem item = nft_detail::transfers(answer).first();
    // The index is zero-based and the shown number one-based, so index 0 reads "Sr. No. 1".
    const nft_detail::TrxRow row = nft_detail::trxRow(0, item, "https://explorer.example");
    EXPECT_EQ(row.number, "Sr. No. 1");
    EXPECT_EQ(row.date, "05 Mar 2024");
    EXPECT_EQ(row.method, "transferFrom");
    EXPECT_EQ(row.link, "https://explorer.example/tx/0x" + QString(64, 'a'));
    EXPECT_EQ(nft_detail::trxRow(1, {"javascript:alert(1)", "x", "2024-03-05T12:00:00Z"}, "https://e").link, "")
        << "a link only for a transaction hash";

    // The first argument picks the tab: 1 owned, 2 for sale, 3 store. The second is the listing
    // id, where "0" means no listing; cancelling and buying both need one, so without it those
    // tabs offer nothing.
    EXPECT_EQ(nft_detail::actions(1, "0"), (QList<Action>{Action::Sell, Action::Send, Action::Rewards}));
    EXPECT_EQ(nft_detail::actions(2, "4"), QList<Action>{Action::CancelSell});
    EXPECT_EQ(nft_detail::actions(3, "4"), QList<Action>{Action::Buy});
    EXPECT_TRUE(nft_detail::actions(2, "0").isEmpty());
    EXPECT_TRUE(nft_detail::actions(3, "0").isEmpty());
    EXPECT_EQ(nft_detail::actions(1, "0", true), QList<Action>{Action::Rewards})
        << "a token the wallet already lists offers no second Sell, and no Send";
    // The note is optional and appears only for an owned token that is also listed, the same case
    // in which Sell and Send are withheld.
    EXPECT_EQ(nft_detail::listedNote(1, true), nft_detail::kListedNote);
    EXPECT_FALSE(nft_detail::listedNote(1, false));
    EXPECT_FALSE(nft_detail::listedNote(2, true)) << "the For Sell tab offers Cancel Sell itself";

    EXPECT_TRUE(nft_detail::namesMetadata("https://host/nft/meta/pug.json"));
    // The query is left out when the file extension is judged.
    EXPECT_TRUE(nft_detail::namesMetadata("https://host/a/b.json?v=2"));
    EXPECT_FALSE(nft_detail::namesMetadata("https://host/nft/pug.png"));
    EXPECT_FALSE(nft_detail::namesMetadata("https://host"));
    // The path ends in .json, so it is the scheme that rules this one out.
    EXPECT_FALSE(nft_detail::isFetchable("file:///etc/a.json"));

    EXPECT_EQ(nft_detail::valueText(QJsonValue(5)), "5");
    EXPECT_EQ(nft_detail::valueText(QJsonValue(true)), "true");
    EXPECT_EQ(nft_detail::valueText(QJsonValue("<b>bold</b>")), "<b>bold</b>") << "kept as plain text";
    // A numeric and a text value both become text, and the attributes keep the order of the array.
    const QJsonArray attributes{QJsonObject{{"trait_type", "Level"}, {"value", 2}},
                                QJsonObject{{"trait_type", "Colour"}, {"value", "gold"}}};
    EXPECT_EQ(nft_detail::attributes(attributes), (QList<nft_detail::Attribute>{{"Level", "2"}, {"Colour", "gold"}}));
}

TEST(NftDetailRows, MetadataIsCutToWhatThePanelShows)
{
    // Every part is far over its limit, so each cut has to act on its own.
    QJsonArray many;
    for (int i = 0; i < 1000; ++i)
        many.append(QJsonObject{{"trait_type", QString(500, 't')}, {"value", i}});
    const QJsonObject huge{{"name", QString(100000, 'n')},
                           {"description", QString(100000, 'd')},
                           {"attributes", many},
                           {"image", QString(100000, 'i')}};
    const std::optional<nft_detail::Metadata> m = nft_detail::metadata(huge);
    ASSERT_TRUE(m);
    // Checked before the dereferences below, which are undefined on an empty optional.
    ASSERT_TRUE(m->name && m->description && m->attributes);
    // The first kMaxName characters survive uncut and a short marker follows. The margin of 50
    // leaves room for that marker without fixing its wording.
    EXPECT_TRUE(m->name->startsWith(QString(nft_detail::kMaxName, 'n')));
    EXPECT_LT(m->name->size(), nft_detail::kMaxName + 50) << "the cut says so, briefly";
    EXPECT_LT(m->description->size(), nft_detail::kMaxDescription + 50);
    EXPECT_EQ(m->attributes->size(), nft_detail::kMaxAttributes);
    // Each trait is shortened as well as the list: 500 characters go in and fewer than 400 come
    // out.
    EXPECT_LT(m->attributes->first().trait.size(), 400);

    EXPECT_EQ(nft_detail::metadata(QJsonObject{{"name", "pug"}}),
              (nft_detail::Metadata{QStringLiteral("pug"), std::nullopt, std::nullopt}))
        << "a block the document lacks is none";
    // A document that is not an object gives no metadata at all, unlike an object with missing
    // blocks, which gives metadata with those blocks empty.
    EXPECT_EQ(nft_detail::metadata(QJsonValue(QStringLiteral("not an object"))), std::nullopt);

    // All items are readable, even with "t" as timestamp, so it is the cap that ends the list here
    // and not a broken item.
    QJsonArray items;
    for (int i = 0; i < 1000; ++i)
        items.append(QJsonObject{{"tx_hash", "0x" + QString(64, 'a')}, {"method", "m"}, {"timestamp", "t"}});
    EXPECT_EQ(nft_detail::transfers(QJsonObject{{"items", items}}).size(), nft_detail::kMaxTransfers);
}

} // namespace test_nft_trade_rules

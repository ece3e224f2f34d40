// What the key flows decide without widgets: the amount rule (price + 2 and
// the top-up, and a failed quote or an unknown balance blocking the step),
// the plans of a price answer, the purchase step's checks, the body of the
// purchase request, and the stored list of top-ups on their way.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/flows/SentFollows.h"
#include "app/modules/node/keys/KeyRules.h"
#include "app/modules/node/keys/PendingTopUps.h"
#include "core/eth/Units.h"
#include "support/QStringPrinting.h"

namespace test_node_key_rules {

using namespace node_keys;

BigInt coins(const char *text)
{
    return eth::parseEther(QString::fromLatin1(text));
}

TEST(NodeKeyRules, AmountRuleTable)
{
    struct Case
    {
        std::optional<const char *> price; // none: the quote failed
        const char *nodeBalance;
        std::optional<std::pair<const char *, const char *>> expected; // required, transfer
    };
    const Case cases[] = {
        {"2.5", "5", std::pair{"4.5", "0"}},   // funded: nothing to send
        {"2.5", "1", std::pair{"4.5", "3.5"}}, // the missing part only
        {"2.5", "4.5", std::pair{"4.5", "0"}}, // exactly enough
        {"10.000000000000000001", "0", std::pair{"12.000000000000000001", "12.000000000000000001"}},
        {"0", "0", std::pair{"2", "2"}},   // a real price of 0 still needs the 2
        {std::nullopt, "0", std::nullopt}, // a failed quote is no price of 0
        {"2.5", "null", std::nullopt},     // the balance is not known yet
        {"2.5", "", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<BigInt> price = c.price ? std::optional(coins(*c.price)) : std::nullopt;
        const std::optional<Amounts> amounts = amountRule(price, QString::fromLatin1(c.nodeBalance));
        SCOPED_TRACE(std::string(c.price.value_or("failed")) + " / " + c.nodeBalance);
        ASSERT_EQ(amounts.has_value(), c.expected.has_value());
        if (!amounts)
            continue;
        EXPECT_EQ(amounts->required, coins(c.expected->first));
        EXPECT_EQ(amounts->transfer, coins(c.expected->second));
    }
    EXPECT_EQ(text18(coins("3.5")), "3.500000000000000000");
    EXPECT_EQ(text18(coins("2")), "2.000000000000000000");
    // An amount to pay is drawn rounded up: never below what is paid.
    EXPECT_EQ(text4(coins("3.123456")), "3.1235");
    EXPECT_EQ(text4(coins("3.123401")), "3.1235");
    EXPECT_EQ(text4(coins("3.1234")), "3.1234");
    EXPECT_EQ(text4(BigInt(1)), "0.0001");
    EXPECT_EQ(fixed4(QStringLiteral("12.00001")), "12.0001");
}

TEST(NodeKeyRules, PlansOfThePriceAnswer)
{
    const QJsonObject plan{{"brvn", "200"}, {"usd", 25}, {"brvnRenew", "100"}, {"usdRenew", "12.5"}};
    const QList<Plan> both = plansOf(QJsonObject{{"trial", plan}, {"lite", plan}});
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both.at(0).name, "Lite"); // Lite first whatever the answer's order
    EXPECT_EQ(both.at(1).name, "Trial");
    const QList<Plan> one = plansOf(QJsonObject{{"lite", plan}, {"trial", "not a plan"}});
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.at(0).fields.value("brvn").toString(), "200");
    EXPECT_EQ(usdText(one.at(0).fields.value("usd")), "25");
    EXPECT_EQ(usdText(QVariant()), "0");
    // A number as the shortest text that reads back as it; a text as it came, up to a price's length.
    const struct
    {
        QJsonValue usd;
        const char *shown;
    } usd[] = {{19.99, "19.99"},         {0.1, "0.1"},
               {1e21, "1e+21"},          {"19.99", "19.99"},
               {"<b>9</b>", "<b>9</b>"}, {QString(100, 'x'), "xxxxxxxxxxxxxxxxxxxxxxxx…"}};
    for (const auto &c : usd)
        EXPECT_EQ(usdText(c.usd.toVariant()), QString::fromUtf8(c.shown)) << c.shown;
    EXPECT_EQ(fixed4(QVariant()), "0");
    EXPECT_EQ(planOfKeyType(1), "Lite");
    EXPECT_EQ(planOfKeyType(2), "Trial");
    EXPECT_EQ(planOfKeyType(3), "");
    EXPECT_EQ(stockOf("0"), 0);
    EXPECT_EQ(stockOf("abc"), 0);
    EXPECT_EQ(stockOf("7"), 7);
}

TEST(NodeKeyRules, PurchaseFieldsAndTheirMessageLine)
{
    const QString good = QStringLiteral("Local!Pass#03abcdefg");
    ASSERT_EQ(good.size(), 20);
    struct Case
    {
        QString password;
        bool valid;
        QString error;
    };
    const Case cases[] = {
        {good, true, ""},
        {"  " + good + " ", true, ""},               // checked trimmed
        {good.left(19), false, kEnterValidPassword}, // 19
        {good + "x", false, kEnterValidPassword},    // 21
        {good.left(19) + "(", false, kEnterValidPassword},
        {"", false, ""},
    };
    for (const Case &c : cases) {
        PurchaseForm form;
        form.onCaptchaChange("AB12C");
        form.onPasswordChange(c.password);
        EXPECT_EQ(form.passwordValid, c.valid) << c.password.toStdString();
        EXPECT_EQ(form.valid, c.valid) << c.password.toStdString();
        EXPECT_EQ(form.error, c.error) << c.password.toStdString();
        EXPECT_EQ(form.password, c.password); // kept untrimmed
    }
    PurchaseForm form;
    form.onPasswordChange(good);
    EXPECT_FALSE(form.valid);
    form.onCaptchaChange("AB12C");
    EXPECT_TRUE(form.valid);
    form.onCaptchaChange("  ");
    EXPECT_FALSE(form.valid);
    EXPECT_EQ(form.error, kEnterCaptcha);
}

TEST(NodeKeyRules, PurchaseBodiesInTheServicesOrder)
{
    EXPECT_EQ(purchaseBody(Flow::Buy, QVariant(3), " pass ", "Lite", "1234", "AB12C"),
              R"({"walletID":3,"walletPass":" pass ","keyType":"lite","key":"1234","captchaValue":"AB12C"})");
    EXPECT_EQ(purchaseBody(Flow::Buy, QVariant("7"), "p", "Trial", "1", "c"),
              R"({"walletID":"7","walletPass":"p","keyType":"trial","key":"1","captchaValue":"c"})");
    EXPECT_EQ(purchaseBody(Flow::Renew, QVariant(3), "p", "Lite", "1", "c"),
              R"({"walletID":3,"walletPass":"p","key":"1","captchaValue":"c"})");
}

// The stored top-ups: the newest of a node wallet is the one waited for, by
// any case of its address; one is forgotten by its hash; entries that do not
// read (an older or damaged value) are neither waited for nor kept.
TEST(NodeKeyRules, StoredTopUpsOnTheirWay)
{
    const QString node = QStringLiteral("0x") + QString(40, u'a');
    const QString other = QStringLiteral("0x") + QString(40, u'b');
    const QString payer = QStringLiteral("0x") + QString(40, u'c');
    const PendingTopUp first{QStringLiteral("0x") + QString(64, u'1'), "http://node", payer, "4"};
    const PendingTopUp second{QStringLiteral("0x") + QString(64, u'2'), "http://node", payer, "5"};
    QJsonArray stored = QJsonDocument::fromJson(R"([{"nodeAddress": "0x12", "hash": "0x34"}, 7])").array();
    stored = pending_top_ups::with(stored, node, first);
    stored = pending_top_ups::with(stored, other, second);
    EXPECT_EQ(stored.size(), 2) << "what does not read is not kept";
    EXPECT_EQ(pending_top_ups::of(stored, node.toUpper().replace("0X", "0x")), first);
    EXPECT_EQ(pending_top_ups::of(stored, other), second);
    stored = pending_top_ups::with(stored, node, second); // one hash, one node wallet
    EXPECT_EQ(pending_top_ups::of(stored, node), second) << "the newest";
    EXPECT_EQ(pending_top_ups::of(stored, other), std::nullopt);
    stored = pending_top_ups::without(stored, second.hash);
    EXPECT_EQ(pending_top_ups::of(stored, node), first) << "the older one still waits";
    stored = pending_top_ups::without(stored, first.hash);
    EXPECT_EQ(pending_top_ups::of(stored, node), std::nullopt);
    EXPECT_EQ(pending_top_ups::of(QJsonValue(), node), std::nullopt);
    PendingTopUp noNonce = first;
    noNonce.nonce = "x1";
    EXPECT_EQ(pending_top_ups::of(pending_top_ups::with(QJsonArray(), node, noNonce), node), std::nullopt);
}

// A stored entry's field (flows::measuredField, which every field of a
// top-up is read through) is measured before it is copied: refused by its
// stored length alone past three times the cap, else by its characters,
// whichever way the store keeps the text (read from its file as UTF-8, or
// with escapes as UTF-16).
const QLatin1String kField("f");

// The entry {"f": text} as the store reads it from its file: as written, and
// with every character escaped.
QList<std::pair<const char *, QJsonObject>> storedForms(const QString &text)
{
    QString escaped;
    for (const QChar c : text)
        escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    const QJsonObject written{{kField, text}};
    return {
        {"written", QJsonDocument::fromJson(QJsonDocument(written).toJson()).object()},
        {"escaped", QJsonDocument::fromJson(QStringLiteral("{\"f\":\"%1\"}").arg(escaped).toUtf8()).object()},
    };
}

TEST(NodeKeyRules, AStoredFieldIsKeptUpToItsCapInCharactersWhateverItsBytes)
{
    struct Case
    {
        QString text;
        qsizetype longest;
        bool kept;
    };
    const QList<Case> cases = {
        {QString(), 0, true},
        {QString(66, u'7'), 66, true},
        {QString(67, u'7'), 66, false},
        {QString(66, u'7'), 21, false},
        {QString(40, QChar(0x20ac)), 40, true}, // three bytes a character
        {QString(41, QChar(0x20ac)), 40, false},
        {QString(20, QChar(0xe9)), 13, false},
        {QString::fromUtf8("\xf0\x9f\x98\x80").repeated(5), 10, true}, // four bytes, two code units
    };
    for (const Case &c : cases)
        for (const auto &[form, entry] : storedForms(c.text)) {
            SCOPED_TRACE(testing::Message() << form << ", " << c.text.size() << " characters, cap " << c.longest);
            ASSERT_EQ(entry.value(kField).toString(), c.text) << "the entry holds it";
            EXPECT_EQ(flows::measuredField(entry, kField, c.longest),
                      c.kept ? std::optional<QString>(c.text) : std::nullopt);
        }
}

TEST(NodeKeyRules, AStoredFieldMissingOrNoTextIsEmpty)
{
    const QJsonObject entry{{QStringLiteral("n"), 12345}, {QStringLiteral("list"), QJsonArray{QString(100, u'a')}}};
    for (const char *key : {"missing", "n", "list"})
        EXPECT_EQ(flows::measuredField(entry, QLatin1String(key), 0), QString()) << key;
}

} // namespace test_node_key_rules

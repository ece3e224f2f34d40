// What the node's withdrawal, referral, reward claim and activation decide
// without widgets: the field checks, the amount filter, the refer report's
// order and 10-day gate, the rows, and the claim history's paging.
#include <gtest/gtest.h>

#include "app/modules/node/rewards/RewardRules.h"
#include "support/QStringPrinting.h"

namespace test_node_reward_rules {

using namespace node_rewards;

// Twenty characters, the one length the forms below accept. left(19) and an added "x" make the
// nearest wrong lengths on either side.
const QString kPassword = QStringLiteral("Abcdefghij0123456789");
// "0x" and 40 hex digits, 42 characters in all, so left(41) is an address with its last digit
// missing.
const QString kAddress = QStringLiteral("0x9858EfFD232B4033E47d90003D41EC34EcaEda94");

// One referred node as the service might send it. The times, claim flags and ids are QVariants so
// that a case can pass a number, a text or nothing at all.
QVariantMap referNode(const QVariant &buyTime, const QVariant &claim = false, const QVariant &id = 1)
{
    QVariantMap node{{QStringLiteral("nodeID"), id},
                     {QStringLiteral("nodeName"), QStringLiteral("n")},
                     {QStringLiteral("nodePrice"), 10},
                     {QStringLiteral("nodeClaim"), claim}};
    // An invalid QVariant leaves the key out altogether. That is how the cases below get a node
    // without a buy time, which is not the same as one whose time is 0.
    if (buyTime.isValid())
        node.insert(QStringLiteral("nodeBuyTime"), buyTime);
    return node;
}

// `n` rows of the claim history, their hashes from `first` on.
QList<QVariantMap> rows(int n, int first = 0)
{
    // The hashes are consecutive numbers as text, so overlapping pages are easy to build: rows(10,
    // 100) holds "100" to "109", and rows(2, 98) + rows(8, 100) shares "100" to "107" with it.
    QList<QVariantMap> page;
    for (int i = first; i < first + n; ++i)
        page.append(QVariantMap{{QStringLiteral("trxHash"), QString::number(i)}});
    return page;
}

TEST(NodeWithdrawRules, EachFieldsCheckWritesItsFlagAndTheOneErrorLine)
{
    // The balances are texts with up to 18 decimals. A double could not tell 5.000000000000000001
    // from 5, so the "one unit above" case passes only if the comparison keeps every digit.
    const QVariantMap wallet{{QStringLiteral("balBRV"), QStringLiteral("5.000000000000000000")},
                             {QStringLiteral("balBRVN"), QStringLiteral("1")}};
    struct Case
    {
        const char *name;
        QString coin;
        QString amount;
        // Without a value the balance is unknown, which has its own error. It must not be read as
        // zero, which would wrongly report an insufficient balance.
        std::optional<QString> balance;
        bool valid;
        QString error;
    };
    // An empty or blank amount is invalid but writes no error, so an untouched field does not
    // complain. Both limits are inclusive: 0.1 and the whole balance of 5 pass, and "5." counts as
    // 5.
    const Case cases[] = {
        {"empty", kBrv, "", balanceOf(wallet, kBrv), false, ""},
        {"one blank", kBrv, " ", balanceOf(wallet, kBrv), false, ""},
        {"below the minimum", kBrv, "0.09", balanceOf(wallet, kBrv), false, "Minimum withdraw 0.1"},
        {"the minimum", kBrv, "0.1", balanceOf(wallet, kBrv), true, ""},
        {"the whole balance", kBrv, "5", balanceOf(wallet, kBrv), true, ""},
        {"a point at the end", kBrv, "5.", balanceOf(wallet, kBrv), true, ""},
        {"one unit above", kBrv, "5.000000000000000001", balanceOf(wallet, kBrv), false, "Insufficient BRV balance"},
        {"above the node token", kBrvn, "1.000000000000000001", balanceOf(wallet, kBrvn), false,
         "Insufficient BRVN balance"},
        {"unknown balance", kBrv, "1", balanceOf(QVariantMap{}, kBrv), false, "The BRV balance is not known yet"},
        {"null balance", kBrvn, "1",
         balanceOf(QVariantMap{{QStringLiteral("balBRVN"), QVariant::fromValue(nullptr)}}, kBrvn), false,
         "The BRVN balance is not known yet"},
    };
    for (const Case &c : cases) {
        WithdrawForm form;
        // Set before the amount is checked: onAmountChange gets only the amount and the balance,
        // so the coin named in its error has to come from the form.
        form.coin = c.coin;
        form.onAmountChange(c.amount, c.balance);
        EXPECT_EQ(form.amountValid, c.valid) << c.name;
        EXPECT_EQ(form.error, c.error) << c.name;
    }

    // Two of the refused texts have the right length, 19 good characters and then a blank or a
    // hyphen, so the character set alone refuses them. A full password after a leading blank is
    // refused too: the check does not trim.
    const struct
    {
        QString text;
        bool valid;
        QString error;
    } passwords[] = {
        {"", false, ""},
        {" ", false, ""},
        {kPassword, true, ""},
        {"Ab!@#$%^&*0123456789", true, ""},
        {kPassword.left(19), false, "Enter valid password"},
        {kPassword + "x", false, "Enter valid password"},
        {kPassword.left(19) + " ", false, "Enter valid password"},
        {kPassword.left(19) + "-", false, "Enter valid password"},
        {" " + kPassword, false, "Enter valid password"},
    };
    for (const auto &c : passwords) {
        WithdrawForm form;
        form.onPasswordChange(c.text);
        EXPECT_EQ(form.passwordValid, c.valid) << c.text.toStdString();
        EXPECT_EQ(form.error, c.error) << c.text.toStdString();
    }

    // Unlike the password, the address is trimmed before its check, so blanks pasted around it do
    // no harm.
    const struct
    {
        QString text;
        bool valid;
        QString error;
    } addresses[] = {
        {"", false, ""},
        {" ", false, ""},
        {kAddress, true, ""},
        {"  " + kAddress + " ", true, ""},
        {kAddress.left(41), false, "Enter valid address"},
    };
    for (const auto &c : addresses) {
        WithdrawForm form;
        form.onAddressChange(c.text);
        EXPECT_EQ(form.addressValid, c.valid) << c.text.toStdString();
        EXPECT_EQ(form.error, c.error) << c.text.toStdString();
    }

    WithdrawForm form;
    // A blank captcha writes its error at once, whereas a blank amount, password or address stays
    // silent.
    form.onCaptchaChange(" ");
    EXPECT_EQ(form.error, QStringLiteral("Enter captcha"));
    form.onAddressChange(kAddress);
    form.onAmountChange(QStringLiteral("1"), QStringLiteral("2"));
    form.onPasswordChange(kPassword);
    // Address, amount and password are good by now, and only the captcha's flag still holds the
    // form back.
    EXPECT_FALSE(form.valid);
    form.onCaptchaChange(QStringLiteral("AB3"));
    EXPECT_TRUE(form.valid);
    // One line for all: a valid field clears what another field wrote; the button follows the flags.
    form.onPasswordChange(QStringLiteral("short"));
    form.onCaptchaChange(QStringLiteral("AB34"));
    EXPECT_EQ(form.error, QString());
    // The password's flag is still down from "short", although the error line is empty. An empty
    // error line therefore does not mean that the form can be sent.
    EXPECT_FALSE(form.valid);
}

// A disabled "Withdraw" says why, whichever field wrote the error line last:
// the first field in the dialog's order that stops it.
TEST(NodeWithdrawRules, ADisabledWithdrawSaysWhy)
{
    // Rounds to 0.5 at two decimals, so a user who types the rounded figure asks for more than the
    // wallet holds.
    const QString held = QStringLiteral("0.499958000000000000");
    struct Case
    {
        const char *name;
        // In the order in which the reason is looked for: with nothing typed all four fields fail,
        // and the address is the one reported.
        QString address, amount, password, captcha;
        QString reason;
    };
    const Case cases[] = {
        {"nothing typed", "", "", "", "", "Enter the receiving address"},
        {"a bad address", "0x12", "0.4", kPassword, "AB3", "Enter valid address"},
        {"no amount", kAddress, "", kPassword, "AB3", "Enter the amount to withdraw"},
        {"the 0.5 shown, 0.499958 held", kAddress, "0.5", kPassword, "AB3",
         "The amount is above the node wallet's BRV balance of 0.499958 BRV"},
        {"below the minimum", kAddress, "0.05", kPassword, "AB3", "Minimum withdraw 0.1"},
        {"no password", kAddress, "0.4", "", "AB3", "Enter the node wallet's password"},
        {"a short password", kAddress, "0.4", "short", "AB3", "Enter valid password"},
        {"no captcha", kAddress, "0.4", kPassword, "", "Enter captcha"},
        {"all set", kAddress, "0.4", kPassword, "AB3", ""},
        {"the whole balance", kAddress, "0.499958", kPassword, "AB3", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WithdrawForm form;
        form.onAddressChange(c.address);
        form.onAmountChange(c.amount, held);
        form.onPasswordChange(c.password);
        // The captcha comes last, and a good one clears the error line. The reason must therefore
        // be worked out from the fields themselves and not copied from that line.
        form.onCaptchaChange(c.captcha);
        EXPECT_EQ(form.blockedReason(), c.reason);
        // The reason and the flag must agree in both directions: a form that can be sent has no
        // reason, and a blocked one has a reason to show.
        EXPECT_EQ(form.valid, c.reason.isEmpty());
    }
    // The amount's reason outlives the error line, which the captcha cleared.
    WithdrawForm form;
    form.onAddressChange(kAddress);
    form.onAmountChange(QStringLiteral("0.5"), held);
    // The same refusal has two wordings: the short one for the error line, and a longer one from
    // blockedReason() that gives the balance without its trailing zeros.
    EXPECT_EQ(form.error, QStringLiteral("Insufficient BRV balance"));
    form.onPasswordChange(kPassword);
    form.onCaptchaChange(QStringLiteral("AB3"));
    EXPECT_EQ(form.error, QString());
    EXPECT_EQ(form.blockedReason(), QStringLiteral("The amount is above the node wallet's BRV balance of 0.499958 BRV"));
}

TEST(NodeWithdrawRules, AmountFilterKeepsTheLeadingAmountOnly)
{
    // The filter stops at the first character that does not fit and does not skip it, so "1a2"
    // gives "1" and not "12". A point needs a digit before it. A nineteenth decimal is cut off,
    // not rounded.
    const struct
    {
        QString typed;
        QString kept;
    } cases[] = {
        {"12", "12"},
        {"12a", "12"},
        {"1a2", "1"},
        {"1.2.", "1.2"},
        {".", ""},
        {"5.", "5."},
        {"a5", ""},
        {"0.1", "0.1"},
        {"1." + QString(18, '9'), "1." + QString(18, '9')},
        {"1." + QString(19, '9'), "1." + QString(18, '9')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(filterAmount(c.typed), c.kept) << c.typed.toStdString();
}

TEST(NodeReferralRules, CodeChecksAndTheAutoHyphen)
{
    // "field" is what the form holds after the change. Exactly six characters get a hyphen, so
    // "AB12CD" becomes "AB12CD-" while "AB12C" stays as it is. Lower case letters and a leading
    // blank are refused.
    const struct
    {
        QString typed;
        QString field;
        bool valid;
        QString error;
    } activate[] = {
        {"", "", false, ""},
        {"   ", "   ", false, ""},
        {"AB12CD", "AB12CD-", false, "Please enter valid refer code"},
        {"AB12CD-1234", "AB12CD-1234", true, ""},
        {"ab12cd-1234", "ab12cd-1234", false, "Please enter valid refer code"},
        {"AB12C", "AB12C", false, "Please enter valid refer code"},
        {" AB12CD-1234", " AB12CD-1234", false, "Please enter valid refer code"},
    };
    for (const auto &c : activate) {
        ActivateReferForm form;
        form.onCodeChange(c.typed);
        EXPECT_EQ(form.code, c.field) << c.typed.toStdString();
        EXPECT_EQ(form.codeValid, c.valid) << c.typed.toStdString();
        EXPECT_EQ(form.error, c.error) << c.typed.toStdString();
    }
    // Deleting the hyphen brings it back: six characters again.
    ActivateReferForm form;
    form.onCodeChange(QStringLiteral("AB12CD"));
    form.onCodeChange(form.code.chopped(1));
    EXPECT_EQ(form.code, QStringLiteral("AB12CD-"));

    form.onAddressChange(kAddress);
    form.onPasswordChange(kPassword);
    form.onCodeChange(QStringLiteral("AB12CD-1234"));
    // The form needs all three fields, and setting them in another order than the dialog's makes
    // no difference.
    EXPECT_TRUE(form.valid);
    form.onPasswordChange(kPassword.left(19));
    EXPECT_EQ(form.error, QStringLiteral("Please enter valid password"));
    EXPECT_FALSE(form.valid);

    // This form trims the code for its check, where the activation form above refuses a leading
    // blank. The stored code still keeps the blanks as typed.
    const struct
    {
        QString typed;
        bool valid;
        QString error;
    } question[] = {
        {"", false, ""},
        {"  AB12CD-1234  ", true, ""},
        {"AB12CD1234", false, "Please enter valid refer code"},
    };
    for (const auto &c : question) {
        ReferralForm referral;
        referral.onChange(c.typed);
        EXPECT_EQ(referral.valid, c.valid) << c.typed.toStdString();
        EXPECT_EQ(referral.error, c.error) << c.typed.toStdString();
        EXPECT_EQ(referral.code, c.typed) << "sent as typed";
    }
}

TEST(NodeReferralRules, ReportSortsByBuyTimeAndGatesTheClaimAtTenDays)
{
    // A fixed present, so that the gate can be tested to the second whenever the test runs.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000);
    // The ids give the order of input. Node 1 has a number and node 2 a text as buy time, and the
    // two must still compare as numbers: 1600000000 comes before 1700000000.
    QList<QVariantMap> nodes{referNode(qint64(1700000000), false, 1), referNode(QStringLiteral("1600000000"), false, 2),
                             referNode(QVariant(), false, 3), referNode(QStringLiteral("soon"), false, 4)};
    sortReferNodes(nodes);
    QStringList order;
    for (const QVariantMap &node : nodes)
        order << textOf(node, QStringLiteral("nodeID"));
    // Missing and unreadable times count as 0 and keep their order.
    EXPECT_EQ(order, (QStringList{"3", "4", "2", "1"}));

    // Ten days are 10 * 86400 = 864000 seconds, and the gate opens at exactly that age. A missing
    // time keeps it closed, although the sort counts it as 0 and so as very old. A claimed node
    // stays closed at any age.
    const struct
    {
        const char *name;
        QVariant buyTime;
        QVariant claim;
        bool enabled;
        bool claimed;
    } cases[] = {
        {"863,999 s ago", qint64(1800000000 - 863999), false, false, false},
        {"864,000 s ago", qint64(1800000000 - 864000), false, true, false},
        {"as text", QString::number(1800000000 - 864000), false, true, false},
        {"in the future", qint64(1800000001), false, false, false},
        {"no buy time", QVariant(), false, false, false},
        {"claimed", qint64(1), true, false, true},
        {"claimed as text", qint64(1), QStringLiteral("true"), false, true},
    };
    for (const auto &c : cases) {
        const ReferRow row = referRow(referNode(c.buyTime, c.claim), 0, now);
        EXPECT_EQ(row.claimEnabled, c.enabled) << c.name;
        EXPECT_EQ(row.claimed, c.claimed) << c.name;
    }
    // Index 2 shows as number 3, since positions count from 1.
    const ReferRow missing = referRow(referNode(QVariant(), false, 7), 2, now);
    EXPECT_EQ(missing.position, QStringLiteral("Sr. No. 3"));
    // The expected date is computed, not written out: second 0 falls on 31 Dec 1969 or 1 Jan 1970
    // depending on the local time zone.
    EXPECT_EQ(missing.date, QDateTime::fromSecsSinceEpoch(0).toString(QStringLiteral("dd MMM yyyy")));
    EXPECT_EQ(missing.price, QStringLiteral("$10"));
    EXPECT_EQ(missing.nodeId, QStringLiteral("7"));
}

TEST(NodeClaimRules, PasswordChecksAndRows)
{
    ClaimForm claim;
    // An empty password is an error in this form, while the activation form below stays silent on
    // it.
    claim.onPasswordChange(QString());
    EXPECT_EQ(claim.error, QStringLiteral("Please enter valid password"));
    claim.onPasswordChange(" " + kPassword.left(19));
    EXPECT_FALSE(claim.valid); // not trimmed
    claim.onPasswordChange(kPassword);
    EXPECT_TRUE(claim.valid);
    EXPECT_EQ(claim.error, QString());

    ActivationForm activation;
    activation.onPasswordChange("  " + kPassword + " ");
    EXPECT_TRUE(activation.valid); // trimmed for the check
    // Only the check trims. The form keeps the text as typed, so whoever reads the password from
    // it gets the blanks too.
    EXPECT_EQ(activation.password, "  " + kPassword + " ");
    activation.onPasswordChange(kPassword.left(19));
    EXPECT_EQ(activation.error, QStringLiteral("Please enter valid password"));
    activation.onPasswordChange(QString());
    EXPECT_EQ(activation.error, QString());
    // The flag may come as a bool or as a text, and both spellings must give the same answer. A
    // non-empty "false" must not pass for true.
    EXPECT_TRUE(notActivated(false));
    EXPECT_TRUE(notActivated(QStringLiteral("false")));
    EXPECT_FALSE(notActivated(true));
    EXPECT_FALSE(notActivated(QStringLiteral("true")));

    // "0x" and 64 hex digits, the form of a transaction hash. The row shortens it to its first 8
    // and last 8 characters, but the link carries it whole.
    const QString hash = QStringLiteral("0x") + QString(64, 'a');
    const ClaimRow row = claimRow({{QStringLiteral("createdAt"), QStringLiteral("2026-03-04T05:06:07.000Z")},
                                   {QStringLiteral("trxHash"), hash},
                                   {QStringLiteral("claimReward"), 12.5}},
                                  0, QStringLiteral("https://explorer"));
    EXPECT_EQ(row.position, QStringLiteral("Sr. No. 1"));
    EXPECT_EQ(row.hash, QStringLiteral("0xaaaaaa...aaaaaaaa"));
    EXPECT_EQ(row.reward, QStringLiteral("12.5 BRVN"));
    EXPECT_EQ(row.link, QStringLiteral("https://explorer/tx/") + hash);
    // Only checked for being there, because the day and hour shown can depend on the local time
    // zone.
    EXPECT_FALSE(row.date.isEmpty());
    // Only a transaction hash opens a page.
    for (const QVariant &bad : {QVariant(QStringLiteral("javascript:alert(1)")), QVariant(hash + "/../x"), QVariant(5)}) {
        // The second bad value starts with a good hash, so the whole text has to match and not
        // just its beginning. None of these rows has a createdAt, and their date stays empty
        // instead of falling back to 1970.
        const ClaimRow r = claimRow({{QStringLiteral("trxHash"), bad}}, 0, QStringLiteral("https://explorer"));
        EXPECT_EQ(r.link, QString()) << bad.toString().toStdString();
        EXPECT_EQ(r.date, QString());
    }
}

TEST(NodeClaimPaging, PageKeyAsksNextTenRowsContinueFewerEndAndLatePagesDrop)
{
    ClaimPaging paging;
    EXPECT_EQ(paging.shown(), ClaimPaging::Shown::FirstLoading);
    // The argument tells whether the end of the list is reached. The first page does not wait for
    // that. Asking also marks the page as under way, which blocks further asks until it is
    // appended, fails or the list is refreshed.
    ASSERT_EQ(paging.pageToAsk(false), 0);
    EXPECT_EQ(paging.pageToAsk(false), std::nullopt) << "one page at a time";
    // Ten rows make a full page, so another may follow and the next key becomes 1. The nine rows
    // appended below end the list at 10 + 9 = 19.
    EXPECT_TRUE(paging.append(paging.generation(), 0, rows(10)));
    EXPECT_EQ(paging.nextKey(), 1);
    EXPECT_EQ(paging.shown(), ClaimPaging::Shown::NextLoading);
    EXPECT_EQ(paging.pageToAsk(false), std::nullopt) << "not before the end is reached";
    ASSERT_EQ(paging.pageToAsk(true), 1);
    EXPECT_TRUE(paging.append(paging.generation(), 1, rows(9, 10)));
    EXPECT_EQ(paging.nextKey(), std::nullopt);
    EXPECT_EQ(paging.shown(), ClaimPaging::Shown::End);
    EXPECT_EQ(paging.pageToAsk(true), std::nullopt);
    EXPECT_EQ(paging.rows().size(), 19);

    // A page asked before a refresh is not appended to the restarted list.
    paging.refresh();
    // Taken between the two refreshes, so it belongs to a list that is gone by the time its page
    // arrives.
    const quint64 before = paging.generation();
    ASSERT_EQ(paging.pageToAsk(false), 0);
    paging.refresh();
    EXPECT_FALSE(paging.append(before, 0, rows(10)));
    EXPECT_TRUE(paging.rows().isEmpty());
    // The refresh also released the page that was under way, otherwise page 0 could not be asked
    // again here.
    ASSERT_EQ(paging.pageToAsk(false), 0);
    // Status false counts as an empty last page.
    EXPECT_TRUE(paging.append(paging.generation(), 0, {}));
    // Empty and End both mean that nothing more will come; Empty is the case without a single row
    // to show.
    EXPECT_EQ(paging.shown(), ClaimPaging::Shown::Empty);

    paging.refresh();
    ASSERT_EQ(paging.pageToAsk(false), 0);
    // What a failure shows depends on the rows already there: none gives FirstFailed, and some
    // give NextFailed with the rows kept.
    EXPECT_TRUE(paging.fail(paging.generation(), QStringLiteral("not a list")));
    EXPECT_EQ(paging.shown(), ClaimPaging::Shown::FirstFailed);
    paging.refresh();
    ASSERT_EQ(paging.pageToAsk(false), 0);
    ASSERT_TRUE(paging.append(paging.generation(), 0, rows(10)));
    ASSERT_EQ(paging.pageToAsk(true), 1);
    EXPECT_TRUE(paging.fail(paging.generation(), QStringLiteral("not a list")));
    EXPECT_EQ(paging.shown(), ClaimPaging::Shown::NextFailed);
    EXPECT_EQ(paging.rows().size(), 10) << "the rows shown stay";
    EXPECT_EQ(paging.error(), QStringLiteral("not a list"));
    EXPECT_EQ(paging.pageToAsk(true), std::nullopt) << "not by itself once it failed";
    // Lifts the failure so that the same page can be asked once more. It returns false when there
    // is no failure to lift.
    ASSERT_TRUE(paging.readAgain());
    EXPECT_EQ(paging.pageToAsk(true), 1) << "the same page again";
    EXPECT_FALSE(paging.readAgain()) << "nothing failed";
}

// The same node wallet selected again (the 30 s reload) asks for page 1:
// only its new rows go on top, the rows shown stay, and a later page that
// the new rows pushed down shows no row twice.
TEST(NodeClaimPaging, PageOneAgainPutsOnlyNewRowsOnTop)
{
    ClaimPaging paging;
    ASSERT_EQ(paging.pageToAsk(false), 0);
    ASSERT_TRUE(paging.append(paging.generation(), 0, rows(10, 100)));
    ASSERT_EQ(paging.pageToAsk(true), 1);
    ASSERT_TRUE(paging.append(paging.generation(), 1, rows(10, 110)));
    // Kept to show that adding rows on top does not start a new generation, so later pages of this
    // list are still accepted.
    const quint64 generation = paging.generation();

    EXPECT_FALSE(paging.prependNew(generation, rows(10, 100))) << "nothing new";
    EXPECT_FALSE(paging.prependNew(generation, {})) << "a refused page changes nothing";
    // Only 98 and 99 are new, and 100 to 107 are already shown: 20 + 2 = 22 rows.
    EXPECT_TRUE(paging.prependNew(generation, rows(2, 98) + rows(8, 100)));
    ASSERT_EQ(paging.rows().size(), 22);
    EXPECT_EQ(paging.rows().first().value("trxHash").toString(), "98");
    EXPECT_EQ(paging.rows().at(2).value("trxHash").toString(), "100");
    EXPECT_EQ(paging.prepended(), 2);
    EXPECT_EQ(paging.generation(), generation);

    // Page 3 now starts with the last two rows of page 2.
    ASSERT_EQ(paging.pageToAsk(true), 2);
    ASSERT_TRUE(paging.append(generation, 2, rows(2, 118) + rows(8, 120)));
    // 118 and 119 are already shown and are left out, so 22 + 8 = 30.
    EXPECT_EQ(paging.rows().size(), 30);
    // The page's own ten rows decide this, not the eight that were added. Counting the added ones
    // would end the list too early.
    EXPECT_EQ(paging.nextKey(), 3) << "a full page asks for the next";

    // More new rows than a page: the list starts over; a page of an older list is dropped.
    EXPECT_FALSE(paging.prependNew(generation - 1, rows(10, 50)));
    // None of the ten rows is known, so there may be more new ones between them and the rows
    // shown. Putting them on top could hide a gap, so the list is emptied under a new generation
    // and read from page 0 again.
    EXPECT_TRUE(paging.prependNew(generation, rows(10, 50)));
    EXPECT_TRUE(paging.rows().isEmpty());
    EXPECT_NE(paging.generation(), generation);
    EXPECT_EQ(paging.prepended(), 0);
}

// Rows without a string hash cannot be told from the ones shown: asking
// page 1 again never adds them twice, and the new rows above them go on top.
TEST(NodeClaimPaging, RowsWithoutAHashAreNeverAddedAgain)
{
    // Neither row has a text as hash: this one has no trxHash at all, and the next has the number
    // 7.
    const QVariantMap keyless{{QStringLiteral("reward"), 5}};
    const QVariantMap numberHash{{QStringLiteral("trxHash"), 7}};
    // New rows are counted from the top down to the first one without a text hash. In the second
    // case 98 and 99 come before the keyless row, so two are added; in the third the number hash
    // stops the count after 99.
    const struct
    {
        const char *name;
        QList<QVariantMap> firstPage; // shown: keyless, numberHash, rows 100..107
        int added;
        QString top;
    } cases[] = {
        {"the same page", QList<QVariantMap>{keyless, numberHash} + rows(8, 100), 0, QString()},
        {"new rows above a keyless one", rows(2, 98) + QList<QVariantMap>{keyless, numberHash} + rows(6, 100), 2, "98"},
        {"a number hash ends the new rows", rows(1, 99) + QList<QVariantMap>{numberHash} + rows(8, 100), 1, "99"},
    };
    for (const auto &c : cases) {
        ClaimPaging paging;
        ASSERT_EQ(paging.pageToAsk(false), 0);
        ASSERT_TRUE(paging.append(paging.generation(), 0, QList<QVariantMap>{keyless, numberHash} + rows(8, 100)));
        const quint64 generation = paging.generation();
        // The second round sends the same page again. What the first round added is now among the
        // rows shown, so nothing more may be added.
        for (int again = 0; again < 2; ++again)
            EXPECT_EQ(paging.prependNew(generation, c.firstPage), again == 0 && c.added > 0) << c.name;
        // Ten rows were there at first, the two without a text hash and 100 to 107, and both
        // rounds together add only the new ones.
        EXPECT_EQ(paging.rows().size(), 10 + c.added) << c.name;
        EXPECT_EQ(paging.prepended(), c.added) << c.name;
        EXPECT_EQ(paging.generation(), generation) << c.name;
        if (c.added > 0)
            EXPECT_EQ(paging.rows().first().value("trxHash").toString(), c.top) << c.name;
    }
}

} // namespace test_node_reward_rules

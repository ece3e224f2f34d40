// The send screen's checks and keypad through its widgets on the local
// network profile: the recipient (typed, pasted, looked up late), the amount
// keypad, when Next may go on, a send refused at the PIN, and renders.
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include "SendFixture.h"
#include "app/flows/ReadWait.h"
#include "app/modules/send/AssetsItem.h"
#include "core/common/Completion.h"
#include "core/decimal/Big.h"
#include "core/decimal/NumberText.h"
#include "core/eth/Address.h"
#include "core/eth/Units.h"
#include "support/HttpFake.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/NumericKeyboard.h"

using app_test::flush;
using app_test::saveRender;
using app_test::spinUntil;
using send_test::freshAddress;
using send_test::units;

namespace {

using SendScreenTest = send_test::SendTest;

// 32-byte words of an eth_call answer.
QString word(const QByteArray &bytes)
{
    // Pads on the right to 64 hex digits, as ABI text is laid out: "LATE" becomes 4c415445 and 56
    // zeros. Text over 32 bytes would come out longer than one word and unpadded, so this serves
    // short names only.
    return QString::fromLatin1(bytes.toHex()).leftJustified(64, QLatin1Char('0'));
}
// An ABI-encoded string as the whole answer: the offset of the data (32, so 20 in hex), the length
// in bytes, then the text. "LATE" gives three words ending in 20, in 4 and the padded 4c415445.
// The two numbers are padded on the left, the text on the right.
QString abiString(const QByteArray &text)
{
    return QStringLiteral("0x") + QString::number(32, 16).rightJustified(64, QLatin1Char('0'))
           + QString::number(text.size(), 16).rightJustified(64, QLatin1Char('0')) + word(text);
}

// A node that knows one token contract, whose answers wait for `release`;
// every other address has no code.
QCoro::Task<testing_support::HttpFake::Reply> answerLookup(testing_support::HttpFake::Request request, QString contract,
                                                           async::Completion<bool> release)
{
    // The body is one JSON-RPC call, and its first parameter the object with `to` and `data`. A
    // method whose first parameter is no object leaves `params` empty and falls through to the
    // answer "0x".
    const QJsonObject call = QJsonDocument::fromJson(request.body).object();
    const QJsonObject params = call.value(QLatin1String("params")).toArray().at(0).toObject();
    QString result = QStringLiteral("0x");
    // A comparison by exact text: the contract must be written here in the same letter case as in
    // the request.
    if (params.value(QLatin1String("to")).toString() == contract) {
        auto released = release.wait();
        co_await released;
        // "0x" and the 8 hex digits of the function selector make 10 characters. The first
        // selector is answered with a number, 62 zeros and "12", which is 18; the others with
        // text.
        const QString selector = params.value(QLatin1String("data")).toString().left(10);
        if (selector == QLatin1String("0x313ce567"))
            result = QStringLiteral("0x") + QString(62, QLatin1Char('0')) + QStringLiteral("12");
        else
            result = abiString(selector == QLatin1String("0x95d89b41") ? "LATE" : "Late Token");
    }
    // The answer repeats the request's id, by which JSON-RPC matches the two.
    co_return testing_support::HttpFake::Reply::json(
        QJsonObject{{"jsonrpc", "2.0"}, {"id", call.value(QLatin1String("id"))}, {"result", result}});
}

} // namespace

// Runs a table of inputs through one open screen and holds the controller and the widgets to the
// same verdict after each. An error always comes with an invalid recipient, but a warning does not
// decide it: the wallet's own address warns and blocks Next, a contract warns and lets it go on.
TEST_F(SendScreenTest, RecipientChecks)
{
    const send_test::TestWallet wallet = addWallet();
    SendController *controller = openSend(wallet.row, ownChain());
    SendView *view = sendView();
    const QString other = freshAddress();
    const QString own = wallet.row.walletAddress;
    const QString ownChecksummed = eth::Address::parse(own).toChecksumHex();
    const QString brvn = net.token(QStringLiteral("BRVN")).address;
    const QString invalid = SendController::kInvalidAddress;

    // An empty `recipient` means that it is not compared, as for the address with the broken
    // checksum. The others show that blanks and a line end around an address are dropped from the
    // recipient.
    const struct
    {
        QString input;
        bool paste;
        QString error;
        QString warning;
        bool valid;
        QString recipient;
    } cases[] = {
        {"", false, "", "", false, ""},
        {" ", false, "", "", false, ""},
        {"0x12345", false, invalid, "", false, "0x12345"},
        {"0x9858efFD232B4033E47d90003D41EC34EcaEda94", false, invalid, "", false, ""}, // broken checksum
        {ownChecksummed, false, "", SendController::kOwnAddressWarning, false, ownChecksummed},
        {"  " + other + "  ", false, "", "", true, other},
        {brvn, false, "", SendController::kContractWarning, true, brvn},
        {other + "\n", true, "", "", true, other},
        {"", true, invalid, "", false, ""}, // an empty clipboard is checked too
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input.toStdString() + (c.paste ? " (pasted)" : ""));
        // Emptied first, so that no case inherits the text or verdict of the one before. This also
        // brings the paste button back after a valid recipient, which disables it.
        typeRecipient(QString());
        if (c.paste) {
            QGuiApplication::clipboard()->setText(c.input);
            ASSERT_TRUE(view->pasteButton()->isEnabled());
            click(view->pasteButton());
            // The field keeps the clipboard's text as it is, its line end included; only
            // recipient() is trimmed. For the empty clipboard this holds at once.
            ASSERT_TRUE(spinUntil([&] { return controller->addressText() == c.input; }));
            EXPECT_EQ(view->recipientField()->text(), c.input);
            // Until the lookup ends the warning is kLookupRunning, which would fail the comparison
            // below.
            ASSERT_TRUE(spinUntil([&] { return controller->addressWarning() != SendController::kLookupRunning; }));
        } else if (!c.input.isEmpty()) {
            typeRecipient(c.input);
        }
        EXPECT_EQ(controller->addressError(), c.error);
        EXPECT_EQ(controller->addressWarning(), c.warning);
        EXPECT_EQ(controller->isAddressValid(), c.valid);
        if (!c.recipient.isEmpty())
            EXPECT_EQ(controller->recipient(), c.recipient);
        EXPECT_EQ(view->nextButton()->isEnabled(), c.valid);
        EXPECT_EQ(view->pasteButton()->isEnabled(), !c.valid);
        EXPECT_EQ(view->errorCard()->isVisible(), !c.error.isEmpty());
        EXPECT_EQ(view->warningCard()->isVisible(), !c.warning.isEmpty());
    }

    // While the contract lookup runs, the warning card shows the waiting dots.
    typeRecipient(QString());
    // Typed by plain key clicks and checked without a wait between, so that the lookup is seen
    // while it still runs.
    QTest::keyClicks(view->recipientField(), brvn);
    EXPECT_EQ(controller->addressWarning(), SendController::kLookupRunning);
    EXPECT_TRUE(view->warningCard()->isVisible());
    EXPECT_TRUE(view->findChild<ui::PaintedAnimation *>(QStringLiteral("lookupDots"))->isVisible());
    EXPECT_TRUE(view->nextButton()->isEnabled()) << "Next does not wait for the lookup";
    ASSERT_TRUE(spinUntil([&] { return controller->addressWarning() == SendController::kContractWarning; }));
}

// Two lookups overlap: the one for the contract is held by the node while the field moves on to a
// plain address. Once released, the older one must change neither the warning nor the recipient,
// though its answers are valid.
TEST_F(SendScreenTest, LookupAnsweredAfterTheFieldChangedIsIgnored)
{
    // A node whose answers about the contract wait until the test lets them go.
    const QString contract = freshAddress();
    // Copied into the route and on into each waiting answer; resolving the test's own copy lets
    // them all go, so the copies have to share one state.
    async::Completion<bool> release;
    testing_support::HttpFake node;
    node.routeAsync(QStringLiteral("/"), [contract, release](testing_support::HttpFake::Request request) {
        // The coroutine takes its arguments by value, since it is still suspended after this
        // lambda has returned; references to the lambda's parameters would dangle by then.
        return answerLookup(std::move(request), contract, release);
    });
    Chain chain = ownChain();
    chain.primaryRPCUrl = node.url(QStringLiteral("/"));
    SendController *controller = openSend(addWallet().row, chain);

    QTest::keyClicks(sendView()->recipientField(), contract);
    EXPECT_EQ(controller->addressWarning(), SendController::kLookupRunning);
    const QString other = freshAddress();
    typeRecipient(other); // its lookup answers at once: no contract
    EXPECT_EQ(controller->addressWarning(), QString());

    release.resolve(true);
    ASSERT_TRUE(spinUntil([&] { return node.requests().size() >= 4; })); // the late lookup's three calls
    // That the node has seen the calls does not mean that the screen has handled the answers. A
    // change that must not come cannot be waited for, so a wrong one gets this time to show
    // itself.
    testing_support::spinFor(100);
    EXPECT_EQ(controller->addressWarning(), QString()) << "the late answer is not about the recipient now";
    EXPECT_EQ(controller->recipient(), other);
    EXPECT_TRUE(controller->isAddressValid());
}

// The rules of typing, case by case: a leading 0 gives way to the next digit, a point typed first
// becomes "0.", a second point is ignored, and "<" takes off the last character but leaves "0"
// rather than nothing. The fifth decimal is dropped, not rounded: 1.23456 gives 1.2345, not
// 1.2346.
TEST_F(SendScreenTest, KeypadTransitions)
{
    const send_test::TestWallet wallet = addWallet();
    SendController *controller = openSend(wallet.row, ownChain());
    typeRecipient(freshAddress());
    openAmount();
    const struct
    {
        QString keys;
        QString tv;
    } cases[] = {
        {"0", "0"},     {"5", "5"},  {"05", "5"}, {"1.23456", "1.2345"}, {"..", "0."},
        {".5.", "0.5"}, {"7<", "0"}, {".<", "0"}, {"12<", "1"},          {"100.0", "100.0"},
    };
    for (const auto &c : cases) {
        controller->getAmountBS(); // as Next does: the amount starts at "0"
        EXPECT_EQ(controller->tv(), QStringLiteral("0"));
        press(c.keys);
        EXPECT_EQ(controller->tv(), c.tv) << c.keys.toStdString();
        EXPECT_EQ(amountDialog()->amountText()->text(), c.tv);
    }
}

TEST_F(SendScreenTest, NextOfTheAmountUsesTheExactBalance)
{
    // The stored balance is the text of a double ("1.0"); on chain the
    // wallet holds 10 units less than 1 BRV, and 12.5 BRVN exactly.
    const send_test::TestWallet wallet = addWallet();
    // 10^18 - 10 units. Doubles just below 1 lie about 1.1e-16 apart, so a shortfall of 1e-17 is
    // lost and the stored text reads "1.0".
    net.transferCoin(9898, wallet.row.walletAddress, units(QStringLiteral("1")) - 10, 4);
    net.transferToken(QStringLiteral("BRVN"), wallet.row.walletAddress, units(QStringLiteral("12.5")), 1);
    run(db->balanceRun());
    EXPECT_EQ(
        rows(QStringLiteral("SELECT walletBalance FROM balance WHERE assetType = 0 AND chainId = '9898' AND walletId = '%1'")
                 .arg(wallet.row.id)),
        QList<QStringList>{{"1.0"}});

    const Chain chain = ownChain();
    SendController *controller = openSend(wallet.row, chain, asset(chain, QStringLiteral("BRV")));
    typeRecipient(freshAddress());
    openAmount();
    EXPECT_EQ(controller->balanceText(), QStringLiteral("0.999999999999999990"));
    // The BRV cases come first, as the screen opens on BRV, and the BRVN ones leave the token
    // selected for the MAX check below. "1" is refused for being 10 units too much; 0.9999 is the
    // largest amount under the balance that four decimals can type.
    const struct
    {
        QString ticker;
        QString keys;
        bool enabled;
    } cases[] = {
        {"BRV", "0", false},        {"BRV", "1", false}, // above the exact balance, though not the stored one
        {"BRV", "0.9999", true},    {"BRV", "0.", false},  {"BRVN", "12.5", true},
        {"BRVN", "12.5001", false}, {"BRVN", "13", false},
    };
    for (const auto &c : cases) {
        if (controller->selectedAsset()->ticker != c.ticker) {
            amountDialog()->openAssetMenu();
            AssetsItem *item = amountDialog()->assetMenu()->findChild<AssetsItem *>(QStringLiteral("assetItem_") + c.ticker);
            ASSERT_NE(item, nullptr);
            item->click();
            // Next judges by the exact balance, so keys pressed before the new asset's one is read
            // would be judged too early.
            ASSERT_TRUE(spinUntil([&] { return controller->isBalanceExact(); }));
        }
        controller->getAmountBS();
        press(c.keys);
        EXPECT_EQ(controller->sbe(), c.enabled) << c.ticker.toStdString() << " " << c.keys.toStdString();
        EXPECT_EQ(amountDialog()->nextButton()->isEnabled(), c.enabled);
    }

    // MAX: the whole token balance; of the coin, what is left after the fee
    // of sending it (a plain transfer: 21000 gas).
    click(amountDialog()->maxButton());
    ASSERT_TRUE(spinUntil([&] { return controller->tv() == QStringLiteral("12.5"); }));
    EXPECT_TRUE(controller->sbe());
    amountDialog()->openAssetMenu();
    amountDialog()->assetMenu()->findChild<AssetsItem *>(QStringLiteral("assetItem_BRV"))->click();
    ASSERT_TRUE(spinUntil([&] { return controller->isBalanceExact(); }));
    click(amountDialog()->maxButton());
    // The gas price is asked of the chain, not assumed. At 1 gwei, for example, the fee would be
    // 21000 * 10^9 units, leaving 0.999978999999999990 BRV.
    const BigInt left = units(QStringLiteral("1")) - 10 - 21000 * net.chain().gasPrice();
    ASSERT_TRUE(spinUntil([&] { return controller->tv() != QStringLiteral("0"); }));
    // Compared in units, so that the last of the 18 decimals counts. MAX is not held to the
    // keypad's four decimals.
    EXPECT_EQ(units(controller->tv()), left) << controller->tv().toStdString();
    EXPECT_TRUE(controller->sbe());
}

// MAX on a node that answers the balance but not the fee, or nothing: the
// user is told why no amount comes, and the amount stays as it was.
TEST_F(SendScreenTest, MaxSaysWhenItCannotWorkOutTheAmount)
{
    // The toast names the read that failed: the fee when the balance was answered, else the
    // balance itself.
    const struct
    {
        bool answersBalance;
        QString toast;
    } cases[] = {
        {true, flows::ReadWait::failureText(flows::feeLabel().what, QStringLiteral("RPC error -32000: node is syncing"))},
        {false, flows::ReadWait::failureText(QStringLiteral("Your BRV balance"),
                                             QStringLiteral("RPC error -32000: node is syncing"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.toast.toStdString());
        testing_support::HttpFake node;
        node.route(
            QStringLiteral("/"), [answersBalance = c.answersBalance](const testing_support::HttpFake::Request &request) {
                const QJsonObject call = QJsonDocument::fromJson(request.body).object();
                QJsonObject answer{{"jsonrpc", "2.0"}, {"id", call.value(QLatin1String("id"))}};
                // The balance is the one call ever answered, and only in the first case; each
                // other call gets the error that the toast has to quote.
                if (answersBalance && call.value(QLatin1String("method")).toString() == QLatin1String("eth_getBalance"))
                    answer.insert(QStringLiteral("result"), QStringLiteral("0xde0b6b3a7640000")); // 1 BRV
                else
                    answer.insert(QStringLiteral("error"), QJsonObject{{"code", -32000}, {"message", "node is syncing"}});
                return testing_support::HttpFake::Reply::json(answer);
            });
        Chain chain = ownChain();
        chain.primaryRPCUrl = node.url(QStringLiteral("/"));
        SendController *controller = openSend(addWallet().row, chain, asset(chain, QStringLiteral("BRV")));
        typeRecipient(freshAddress());
        click(sendView()->nextButton());
        ASSERT_TRUE(spinUntil([&] { return amountDialog() != nullptr; }));
        // Only this case can ever get an exact balance; in the other the wait would run out and
        // fail the test.
        if (c.answersBalance)
            ASSERT_TRUE(spinUntil([&] { return controller->isBalanceExact(); }));
        // A toast from an earlier step or case would satisfy the wait below before MAX had said
        // anything. Deleting null does nothing, so none need be there.
        delete BrevaneToast::current();

        click(amountDialog()->maxButton());
        ASSERT_TRUE(spinUntil([] { return BrevaneToast::current() != nullptr; }));
        EXPECT_EQ(BrevaneToast::current()->message(), c.toast);
        EXPECT_EQ(BrevaneToast::current()->color(), BrevaneToast::kErrorColor);
        EXPECT_EQ(controller->tv(), QStringLiteral("0"));
        // Leaves the dialog and then the screen while this case's node still exists; it is
        // destroyed at the end of the loop's body.
        click(amountDialog()->findChild<ui::Header *>()->backButton());
        nav().back();
        flush();
    }
}

TEST_F(SendScreenTest, RefusedPinSendsAndStoresNothing)
{
    const send_test::TestWallet wallet = addWallet();
    fundCoin(wallet.row.walletAddress, QStringLiteral("1"));
    const Chain chain = ownChain();
    SendController *controller = openSend(wallet.row, chain, asset(chain, QStringLiteral("BRV")));
    typeRecipient(freshAddress());
    openAmount();
    press(QStringLiteral("0.25"));
    toConfirmation();

    // A wrong PIN keeps the sheet; closing the sheet keeps the confirmation.
    click(confirmation()->confirmButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    // The sheet checks the PIN at the sixth digit, with no button to press. These digits must
    // differ from the wallet's PIN.
    for (QChar digit : QStringLiteral("111111"))
        pinSheet()->typeDigit(QString(digit));
    flush();
    ASSERT_NE(pinSheet(), nullptr);
    EXPECT_EQ(BrevaneToast::current()->message(), QStringLiteral("PIN mismatch"));
    click(pinSheet()->header()->backButton());
    ASSERT_TRUE(spinUntil([this] { return confirmation() != nullptr; }));

    // Closing the confirmation goes back to the amount as it was typed.
    click(confirmation()->findChild<ui::Header *>()->backButton());
    ASSERT_TRUE(spinUntil([this] { return amountDialog() != nullptr; }));
    EXPECT_EQ(controller->tv(), QStringLiteral("0.25"));
    EXPECT_TRUE(controller->sbe());

    // Lets work still queued run first, so that a late send would show in the checks below.
    flush();
    EXPECT_EQ(attempts, 0);
    // The "pending" count takes in transactions that wait unmined, so 0x0 rules out a broadcast
    // one as well as a mined one.
    EXPECT_EQ(
        net.chain().rpc(QStringLiteral("eth_getTransactionCount"), {wallet.row.walletAddress, QStringLiteral("pending")}),
        QJsonValue(QStringLiteral("0x0")));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM coinTrx")), QList<QStringList>{{"0"}});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM tokenTrx")), QList<QStringList>{{"0"}});
}

// Walks one token payment from the recipient to the confirmation and back, saving a picture at
// each stop. The order matters, since each picture shows what the steps before it left: the typed
// 12.5 is still there on the way back, and MAX replaces it last.
TEST_F(SendScreenTest, Renders)
{
    const send_test::TestWallet wallet = addWallet(QStringLiteral("Savings"));
    net.transferToken(QStringLiteral("BRVN"), wallet.row.walletAddress, units(QStringLiteral("40")), 1);
    // The payment is in BRVN, but its fee is paid in BRV, so the wallet needs both.
    fundCoin(wallet.row.walletAddress, QStringLiteral("2.5"));
    run(db->balanceRun());
    const Chain chain = ownChain();
    SendController *controller = openSend(wallet.row, chain, asset(chain, QStringLiteral("BRVN")));
    typeRecipient(net.token(QStringLiteral("WBRV")).address); // a contract: the warning shows
    ASSERT_EQ(controller->addressWarning(), SendController::kContractWarning);
    // The header at the top of the screen, as on the import-token screen.
    EXPECT_EQ(sendView()->findChild<ui::Header *>()->mapTo(sendView(), QPoint()).y(), 0);
    saveRender(*window, QStringLiteral("send_screen"));

    openAmount();
    press(QStringLiteral("12.5"));
    amountDialog()->openAssetMenu();
    flush();
    saveRender(*window, QStringLiteral("send_amount"));
    QPixmap menu = amountDialog()->assetMenu()->grab();
    menu.save(QStringLiteral(WALLET_BINARY_DIR "/renders/send_asset_menu.png"));
    amountDialog()->assetMenu()->close();

    toConfirmation();
    QStringList rowsShown;
    for (ui::AmountView *amount : confirmation()->rowAmounts())
        rowsShown << amount->texts().join(QString());
    // In order: the amount, the fee, then the total as its fee and its amount, since BRV and BRVN
    // cannot be added up.
    EXPECT_EQ(rowsShown.size(), 4) << "a token's total keeps the fee and the amount apart";
    EXPECT_EQ(rowsShown.value(0), QStringLiteral("12.5"));
    // The fee, in the coin: rounded up where the display cuts it, never below
    // the fee itself, and the same in the fee's row and the total's.
    EXPECT_TRUE(Big(rowsShown.value(2)).gte(Big(doubleText(controller->gasFee())))) << rowsShown.value(2).toStdString();
    EXPECT_EQ(rowsShown.value(2), rowsShown.value(1));
    EXPECT_EQ(rowsShown.value(3), QStringLiteral("12.5"));
    // With a fee of 0 the check that the display is not below it would prove nothing.
    EXPECT_GT(controller->gasFee(), 0.0);
    saveRender(*window, QStringLiteral("send_confirmation_token"));

    // Back from the confirmation: the amount dialog again, as typed; then MAX.
    click(confirmation()->findChild<ui::Header *>()->backButton());
    // Waits for the confirmation to be gone as well, so that the next picture shows the amount
    // dialog alone.
    ASSERT_TRUE(spinUntil([&] { return amountDialog() != nullptr && confirmation() == nullptr; }));
    flush();
    saveRender(*window, QStringLiteral("send_amount_back"));
    click(amountDialog()->maxButton());
    // The whole 40 BRVN: nothing is held back for the fee, which comes out of the coin.
    ASSERT_TRUE(spinUntil([&] { return controller->tv() == QStringLiteral("40"); }));
    flush();
    saveRender(*window, QStringLiteral("send_amount_max"));
}

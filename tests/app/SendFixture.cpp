/*
 * Runs the app against a shared local chain and drives its send screen as a user would. The
 * constructor adds the BRVN row, replaces process-wide settings (PIN source, animation cycle,
 * receipt polling) and opens the home page. A send then goes through openSend, typeRecipient,
 * openAmount, press, toConfirmation, confirmWithPin and waitForOutcome in that order, because each
 * step works on the page or dialog the one before brought up. The attempts counter ties openSend
 * to waitForOutcome: the controller's overlay signal raises it and the wait reads it.
 */
#include "SendFixture.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QVariantMap>

#include "app/routing/ControllerRegistry.h"
#include "core/contracts/Erc20.h"
#include "core/crypto/Encryption.h"
#include "core/eth/Hex.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/ReceiptPoller.h"
#include "core/eth/Units.h"
#include "core/settings/InstallSettings.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/pin/PasswordManager.h"
#include "ui/pin/PinKeyboard.h"
#include "ui/widgets/NumericKeyboard.h"

using app_test::flush;
using app_test::spinUntil;

namespace send_test {

namespace {
// bounded(256) excludes its upper end, so each byte falls in 0 to 255.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    for (char &b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QCoro::Task<std::optional<QString>> storedPin()
{
    co_return kPin;
}
} // namespace

BigInt units(const QString &amount, int decimals)
{
    return eth::parseUnits(amount, decimals);
}

// Twenty random bytes give the 40 hex digits of an address. Uniqueness rests on chance alone;
// nothing is looked up.
QString freshAddress()
{
    return QStringLiteral("0x") + QString::fromLatin1(randomBytes(20).toHex());
}

// The base is constructed before net is bound, so the settings callback fetches the shared network
// itself instead of using the member.
SendTest::SendTest()
    : StoreAppTest([] { testing_support::LocalNetwork::shared().useSettings(); }),
      net(testing_support::LocalNetwork::shared())
{
    run(db->addToken(QStringLiteral("Brevane Node"), QStringLiteral("BRVN"), std::nullopt, 18,
                     net.token(QStringLiteral("BRVN")).address, QStringLiteral("9898")));
    // Balance rows refer to the token by its store id, so the id is read back once here.
    brvnRowId = rows(QStringLiteral("SELECT id FROM token WHERE tokenTicker = 'BRVN'")).value(0).value(0);
    PasswordManager::instance().setStoredPinSource(&storedPin);
    ui::PaintedAnimation::setCycleOverride(5);
    eth::ReceiptPoller::shared().setTimings({std::chrono::milliseconds(20), std::chrono::minutes(10)});
    openWindow();
    nav().push(QStringLiteral("/home"));
    flush();
}

SendTest::~SendTest()
{
    // The chain is shared between tests, so one that stopped the miner must not leave it stopped
    // for the next.
    net.chain().minerStart();
    ui::PaintedAnimation::setCycleOverride(std::nullopt);
    eth::ReceiptPoller::shared().setTimings({});
}

Chain SendTest::ownChain()
{
    return run(db->getNetworkByChainID());
}

// The address is derived from the key and also goes into the encryption call, so key, address and
// stored cipher text belong together. The row is read back by id to hand the test what the store
// holds, not what was passed in.
TestWallet SendTest::addWallet(const QString &name)
{
    TestWallet wallet;
    wallet.key = QStringLiteral("0x") + QString::fromLatin1(randomBytes(32).toHex());
    const QString address = eth::PrivateKey::fromHex(wallet.key).address().toHex();
    const Encryption encryption(InstallSettings::instance().installationSecretKey());
    const QString encrypted = run(encryption.encrypt(wallet.key, address));
    const qint64 id = run(db->addNewWallet(name, address, QStringLiteral("not used"), encrypted, QStringLiteral("xpub")));
    for (const Wallet &row : run(db->getAllWallets()))
        if (row.id == id)
            wallet.row = row;
    return wallet;
}

void SendTest::fundCoin(const QString &address, const QString &amount)
{
    net.transferCoin(9898, address, units(amount), 4);
}

// The transaction goes to the contract with a coin value of 0; recipient and amount travel in the
// call data. A reverted transfer is still mined, with status 0x0, so the receipt's status is
// checked and not just its presence.
void SendTest::fundToken(const QString &contract, const QString &address, const BigInt &amount, int fromIndex)
{
    const QByteArray call = Erc20::abi()->function(QStringLiteral("transfer")).encodeCall({address, amount});
    const QString hash = net.chain().sendTransaction(fromIndex, contract, 0, call, 200000);
    ASSERT_EQ(net.chain().receipt(hash).value(QLatin1String("status")).toString(), QStringLiteral("0x1"));
}

BigInt SendTest::tokenBalance(const QString &contract, const QString &owner)
{
    const ethabi::Function &balanceOf = Erc20::abi()->function(QStringLiteral("balanceOf"));
    const QJsonObject call{{QStringLiteral("to"), contract},
                           {QStringLiteral("data"), eth::toHex(balanceOf.encodeCall({owner}))}};
    // eth_call at "latest" reads mined state, so a transfer still waiting in the pool doesn't show
    // in the result.
    const QJsonValue answer = net.chain().rpc(QStringLiteral("eth_call"), {call, QStringLiteral("latest")});
    return balanceOf.decodeOutput(eth::fromHex(answer.toString())).at(0).toInteger();
}

AssetsModel SendTest::asset(const Chain &chain, const QString &ticker)
{
    for (const AssetsModel &a : run(db->getAssetsByChain(chain)))
        if (a.ticker == ticker)
            return a;
    // Records a failure without stopping the test; the caller goes on with an empty asset.
    ADD_FAILURE() << "no asset " << ticker.toStdString();
    return {};
}

// A table name can't be bound as an SQL parameter, so it is joined into the text. Ordering by id
// keeps the rows in a stable order for comparison.
QList<QStringList> SendTest::trxRows(const QString &table)
{
    return rows(QStringLiteral("SELECT hash, fromAddress, toAddress, value, fee, nonce, status FROM ") + table
                + QStringLiteral(" ORDER BY id"));
}

SendController *SendTest::openSend(const Wallet &wallet, const Chain &chain, std::optional<AssetsModel> asset)
{
    QVariantMap map{{QStringLiteral("wallet"), QVariant::fromValue(wallet)},
                    {QStringLiteral("chain"), QVariant::fromValue(chain)}};
    if (asset)
        map.insert(QStringLiteral("asset"), QVariant::fromValue(*asset));
    nav().push(QStringLiteral("/send"), map);
    flush();
    SendController *controller = ControllerRegistry::instance().findBuilt<SendController>();
    EXPECT_NE(controller, nullptr);
    attempts = 0;
    // The controller is also the context object, so the connection ends with it. The count starts
    // at 0 for each opened screen and a retry on the same screen makes it 2.
    QObject::connect(controller, &SendController::waitingOverlayRequested, controller, [this] { ++attempts; });
    EXPECT_TRUE(spinUntil([controller] { return !controller->assets().isEmpty(); }));
    return controller;
}

SendView *SendTest::sendView() const
{
    return qobject_cast<SendView *>(window->navigator()->currentPage());
}

SendAmountDialog *SendTest::amountDialog() const
{
    return topContent<SendAmountDialog>();
}

ui::SendConfirmationView *SendTest::confirmation() const
{
    return topContent<ui::SendConfirmationView>();
}

// Clears and fills the field with key events, so the screen sees edits as from a user. The wait
// ends on any warning other than the running lookup, so returning doesn't mean the recipient was
// accepted.
void SendTest::typeRecipient(const QString &recipient)
{
    QLineEdit *field = sendView()->recipientField();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, recipient);
    SendController *controller = sendView()->controller();
    EXPECT_TRUE(spinUntil([controller] { return controller->addressWarning() != SendController::kLookupRunning; }));
}

void SendTest::openAmount()
{
    click(sendView()->nextButton());
    SendController *controller = sendView()->controller();
    ASSERT_TRUE(spinUntil([this, controller] { return amountDialog() && controller->isBalanceExact(); }));
}

// "1.5<" clicks 1, the dot, 5 and then backspace. The pad is looked up once, so the amount dialog
// must stay open for the whole string.
void SendTest::press(const QString &keys)
{
    ui::NumericKeyboard *pad = amountDialog()->keyboard();
    for (QChar key : keys) {
        if (key == QLatin1Char('.'))
            click(pad->dotKey());
        else if (key == QLatin1Char('<'))
            click(pad->backspaceKey());
        else
            click(pad->digitKey(key.digitValue()));
    }
}

void SendTest::toConfirmation()
{
    ASSERT_NE(amountDialog(), nullptr);
    // A disabled button ignores clicks; checking first fails here at once instead of after the
    // wait below.
    ASSERT_TRUE(amountDialog()->nextButton()->isEnabled());
    click(amountDialog()->nextButton());
    ASSERT_TRUE(spinUntil([this] { return confirmation() != nullptr; }));
}

void SendTest::confirmWithPin(const QString &pin, bool onPad)
{
    ASSERT_NE(confirmation(), nullptr);
    click(confirmation()->confirmButton());
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    if (onPad) {
        typePin(pin);
    } else {
        for (QChar digit : pin)
            pinSheet()->typeDigit(QString(digit));
    }
    flush();
}

// The first wait makes sure the wanted attempt has begun; without it, a status still Done from an
// earlier attempt could end the second wait at once. The controller may be destroyed along with
// its page meanwhile, so it is held by QPointer and its disappearance counts as finished.
void SendTest::waitForOutcome(int attempt)
{
    QPointer<SendController> controller = ControllerRegistry::instance().findBuilt<SendController>();
    ASSERT_TRUE(spinUntil([this, attempt] { return attempts >= attempt; }));
    ASSERT_TRUE(spinUntil([controller] { return !controller || controller->trxStatus() == TrXStatus::Done; }));
    flush();
}

} // namespace send_test

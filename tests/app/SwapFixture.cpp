/*
 * Drives the swap tab against a scripted service that records quotes, fee requests and writes and
 * answers them as the test decides. The constructor installs that service through the controller's
 * factory, feeds receipt statuses from the receipts map and sets the debounce to an hour, so
 * typing alone starts no quote in a test's time. Wallets and balances are set up first, then
 * openConvert brings up the screen, and quoteAnswered and the swap helpers work on it. Quotes stay
 * suspended until answered, and the destructor resolves those left over before the window is
 * destroyed.
 */
#include "SwapFixture.h"

#include <QRandomGenerator>

#include "app/modules/convert/swap/Debounce.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "core/crypto/Encryption.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/ReceiptPoller.h"
#include "core/eth/Units.h"
#include "core/settings/InstallSettings.h"
#include "ui/pin/PasswordManager.h"

using app_test::flush;
using app_test::spinUntil;

namespace swap_test {

namespace {
QCoro::Task<std::optional<QString>> storedPin()
{
    co_return kPin;
}
} // namespace

// Scales by 18 decimals: "0.5" becomes 500000000000000000.
BigInt swapUnits(const QString &amount)
{
    return eth::parseEther(amount);
}

// Records the request, then suspends until the test resolves that entry. The awaitable is taken
// into a local first, so no reference into the list is held while suspended, when another quote
// may append and move the entries. A text answer is thrown as an error; an optional is returned,
// empty meaning no quote.
QCoro::Task<std::optional<BigInt>> ScriptedSwap::quote(bool out, QString amount, QString from, QString to) const
{
    quotes.append({out, amount, from, to, {}});
    auto answer = quotes.last().answer.wait();
    QuoteAnswer given = co_await answer;
    if (const QString *why = std::get_if<QString>(&given))
        throw std::runtime_error(why->toStdString());
    co_return std::get<std::optional<BigInt>>(given);
}

// The deadline is ignored: a quote ends only when its entry is resolved.
QCoro::Task<std::optional<BigInt>> ScriptedSwap::quoteOut(QString amountIn, QString from, QString to, eth::Deadline) const
{
    return quote(true, std::move(amountIn), std::move(from), std::move(to));
}

QCoro::Task<std::optional<BigInt>> ScriptedSwap::quoteIn(QString amountOut, QString from, QString to, eth::Deadline) const
{
    return quote(false, std::move(amountOut), std::move(from), std::move(to));
}

// The text is logged before the answer is picked, so hashes count from 1 and scripted answers use
// up numbers too: if the first write takes a scripted answer, the second gets hashOf(2).
QString ScriptedSwap::write(const QString &text) const
{
    writes.append(text);
    if (!answers.isEmpty())
        return answers.takeFirst();
    return hashOf(int(writes.size()));
}

namespace {
// Wraps a value already computed. The callers are plain functions, so their write is logged at the
// call itself, even if the returned task is awaited later.
QCoro::Task<QString> ready(QString value)
{
    co_return value;
}
QString line(const char *op, const QString &from, const QString &a, const QString &b, const QString &to)
{
    return QStringList{QString::fromLatin1(op), from, a, b, to}.join(QLatin1Char(' '));
}
// The price is added only when gas was passed, so a test can tell from the logged line whether the
// swap carried it: a price of 7 ends the line with " at 7".
QString withGas(QString line, const std::optional<CoinSwapGas> &gas)
{
    if (gas)
        line += QStringLiteral(" at ") + QString::fromStdString(gas->gasPrice.str());
    return line;
}
} // namespace

// #name turns the method's name into the first word of the logged line, so log and method can't
// drift apart. The unnamed first argument is not recorded.
#define SCRIPTED_SWAP(name)                                                                                                 \
    QCoro::Task<QString> ScriptedSwap::name(QString, QString from, QString a, QString b, QString to) const                  \
    {                                                                                                                       \
        return ready(write(line(#name, from, a, b, to)));                                                                   \
    }
SCRIPTED_SWAP(swapCoinToEToken)
SCRIPTED_SWAP(swapETokenToCoin)
SCRIPTED_SWAP(swapTokenToECoin)
SCRIPTED_SWAP(swapETokenToToken)
SCRIPTED_SWAP(swapTokenToEToken)
#undef SCRIPTED_SWAP

QCoro::Task<QString> ScriptedSwap::swapECoinToToken(QString, QString from, QString a, QString b, QString to,
                                                    std::optional<CoinSwapGas> gas) const
{
    // Written out instead of using the macro because this swap also takes a gas argument.
    return ready(write(withGas(line("swapECoinToToken", from, a, b, to), gas)));
}

// Approvals share the log with swaps, so a test can check that one came before the other.
QCoro::Task<QString> ScriptedSwap::approveTokenAmount(QString, QString token) const
{
    return ready(write(QStringLiteral("approve ") + token));
}

QCoro::Task<std::variant<BigInt, QString>> ScriptedSwap::checkTokenApproveAmount(QString, QString,
                                                                                 std::optional<eth::Deadline>) const
{
    // Approving through approveTokenAmount doesn't change this value; it stays what the test set.
    co_return allowance;
}

// The value is recorded even when the answer is held, so a test can see the request before
// resolving it. With holdFees off, coinGas is returned without suspending.
QCoro::Task<std::optional<CoinSwapGas>> ScriptedSwap::coinSwapFee(QString, QString, QString, BigInt value) const
{
    feeAskedFor.append(value);
    if (!holdFees)
        co_return coinGas;
    heldFees.append(async::Completion<std::optional<CoinSwapGas>>());
    auto answer = heldFees.last().wait();
    co_return co_await answer;
}

QCoro::Task<QString> ScriptedSwap::wrap(QString amount, QString, QString wrapped, std::optional<CoinSwapGas> gas) const
{
    return ready(write(withGas(QStringLiteral("wrap ") + amount + QLatin1Char(' ') + wrapped, gas)));
}

QCoro::Task<QString> ScriptedSwap::unwrap(QString amount, QString, QString wrapped) const
{
    return ready(write(QStringLiteral("unwrap ") + amount + QLatin1Char(' ') + wrapped));
}

SwapTest::SwapTest()
{
    InstallSettings::instance().setValue(QStringLiteral("wrappedCoinContract"), kWbrv);
    run(db->addToken(QStringLiteral("Brevane Node"), QStringLiteral("BRVN"), std::nullopt, 18, kBrvn,
                     QStringLiteral("9898")));
    run(db->addToken(QStringLiteral("Wrapped BRV"), QStringLiteral("WBRV"), std::nullopt, 18, kWbrv,
                     QStringLiteral("9898")));
    coinRowId = rows(QStringLiteral("SELECT id FROM chain WHERE chainId = '9898'")).value(0).value(0);
    brvnRowId = rows(QStringLiteral("SELECT id FROM token WHERE tokenTicker = 'BRVN'")).value(0).value(0);
    wbrvRowId = rows(QStringLiteral("SELECT id FROM token WHERE tokenTicker = 'WBRV'")).value(0).value(0);
    PasswordManager::instance().setStoredPinSource(&storedPin);
    Debounce::setInterval(std::chrono::hours(1)); // fired by the test
    // The factory shares ownership through this local, so it doesn't depend on the fixture itself.
    std::shared_ptr<ScriptedSwap> service = scripted;
    SwapController::setServiceFactory([service](Chain) -> QCoro::Task<std::shared_ptr<SwapOperations>> {
        // The service goes in as a parameter because a coroutine's parameters are copied into its
        // frame, while a lambda's captures die with the lambda object, here a temporary.
        return
            [](std::shared_ptr<SwapOperations> s) -> QCoro::Task<std::shared_ptr<SwapOperations>> { co_return s; }(service);
    });
    eth::ReceiptPoller::shared().setTimings({std::chrono::milliseconds(10), std::chrono::minutes(10)});
    // The map is read at each query, so a status set later reaches the next poll; a hash without
    // an entry gives 0.
    eth::ReceiptPoller::shared().setStatusQuery([this](QString, QString hash) -> QCoro::Task<int> {
        return [](int status) -> QCoro::Task<int> { co_return status; }(receipts.value(hash, 0));
    });
    openWindow();
    nav().push(QStringLiteral("/setting"));
    flush();
}

SwapTest::~SwapTest()
{
    // A quote or fee the test left unanswered (a requote that started just
    // before the end) holds the screen's waiting coroutines, and they hold the
    // scripted service: answered (as not read) they end, before the window
    // goes, instead of staying suspended, and leaked, for the rest of the run.
    for (ScriptedSwap::Quote &quote : scripted->quotes)
        if (!quote.answer.isResolved())
            quote.answer.resolve(ScriptedSwap::QuoteAnswer(std::optional<BigInt>()));
    for (async::Completion<std::optional<CoinSwapGas>> &fee : scripted->heldFees)
        if (!fee.isResolved())
            fee.resolve(std::nullopt);
    // Lets the resumed coroutines finish while the window and its controllers still exist.
    flush();
    window.reset();
    flush();
    SwapController::setServiceFactory({});
    Debounce::setInterval(std::chrono::seconds(1));
    eth::ReceiptPoller::shared().setTimings({});
    // The query captures this fixture, so the shared poller must drop it before the fixture is
    // gone.
    eth::ReceiptPoller::shared().setStatusQuery({});
}

Wallet SwapTest::addWallet(const QString &name)
{
    QByteArray bytes(32, '\0');
    // bounded(1, 256) yields 1 to 255, so the key can't be zero, which is no valid private key.
    for (char &b : bytes)
        b = char(QRandomGenerator::global()->bounded(1, 256));
    const QString key = QStringLiteral("0x") + QString::fromLatin1(bytes.toHex());
    const QString address = eth::PrivateKey::fromHex(key).address().toHex();
    const Encryption encryption(InstallSettings::instance().installationSecretKey());
    const QString encrypted = run(encryption.encrypt(key, address));
    const qint64 id = run(db->addNewWallet(name, address, QStringLiteral("not used"), encrypted, QStringLiteral("xpub")));
    for (const Wallet &row : run(db->getAllWallets()))
        if (row.id == id)
            return row;
    ADD_FAILURE() << "wallet not stored";
    return {};
}

// Coin and token ids come from two tables and may be equal, so the flag tells the store which one
// is meant. Any ticker other than BRV and BRVN falls to the WBRV row.
void SwapTest::setBalance(const Wallet &wallet, const QString &ticker, const QString &balance)
{
    const bool token = ticker != QLatin1String("BRV");
    const QString assetId = !token ? coinRowId : ticker == QLatin1String("BRVN") ? brvnRowId : wbrvRowId;
    run(db->updateBalance(assetId, QString::number(wallet.id), balance, QStringLiteral("9898"), token));
    flush();
}

void SwapTest::openConvert(const Wallet &wallet)
{
    nav().push(QStringLiteral("/convert"), QVariant::fromValue(wallet));
    flush();
    ASSERT_NE(swap(), nullptr);
    // Three assets are the coin plus the two tokens added in the constructor; a test that adds
    // another token before this would wait in vain.
    ASSERT_TRUE(spinUntil([this] { return swap()->hasService() && swap()->assets().size() == 3 && !swap()->isBusy(); }));
    flush();
}

SwapController *SwapTest::swap() const
{
    return ControllerRegistry::instance().findBuilt<SwapController>();
}

ConvertController *SwapTest::convert() const
{
    return ControllerRegistry::instance().findBuilt<ConvertController>();
}

// Reads the controller's list, not the store, so openConvert must have run first.
Asset SwapTest::asset(const QString &ticker) const
{
    for (const Asset &a : swap()->assets())
        if (a.ticker == ticker)
            return a;
    ADD_FAILURE() << "no asset " << ticker.toStdString();
    return {};
}

// Side 0 fires the pay timer, any other the receive timer. The count before firing is also the new
// quote's index: with 2 quotes recorded, it waits for a third and answers index 2.
void SwapTest::quoteAnswered(int side, std::optional<BigInt> answer)
{
    const qsizetype asked = scripted->quotes.size();
    (side == 0 ? swap()->payTimer() : swap()->receiveTimer()).fireNow();
    ASSERT_TRUE(spinUntil([&] { return scripted->quotes.size() == asked + 1; }));
    scripted->answer(int(asked), std::move(answer));
    ASSERT_TRUE(spinUntil([this] { return !swap()->isQuoting(); }));
}

void SwapTest::startSwapWithPin()
{
    swap()->setSwapContext(window.get());
    // Started detached because the swap waits for the PIN that the lines below type; awaiting it
    // here would block. It is still running when this returns.
    async::startDetached(swap()->onSwap(), QStringLiteral("Swap"));
    ASSERT_TRUE(spinUntil([this] { return pinSheet() != nullptr; }));
    for (QChar digit : kPin)
        pinSheet()->typeDigit(QString(digit));
}

// Returns only after the swap has ended, so receipts and scripted answers must be set beforehand.
void SwapTest::swapWithPin()
{
    startSwapWithPin();
    flush();
    // The form is reset (edit mode 0) once the outcome is shown.
    ASSERT_TRUE(spinUntil([this] { return swap()->editMode() == 0 && !swap()->isBusy(); }));
    flush();
}

// Stops at the quote the swap itself asks for and leaves it unanswered, so the test can decide the
// new price. Its index is the count taken before the start.
void SwapTest::swapWithPinUntilRequoted()
{
    const qsizetype asked = scripted->quotes.size();
    startSwapWithPin();
    ASSERT_TRUE(spinUntil([&] { return scripted->quotes.size() == asked + 1; }));
}

} // namespace swap_test

#pragma once
// The convert screen's swap tab over a scripted exchange: a fresh store with
// the coin and two tokens (BRVN, WBRV), wallets with real encrypted keys and
// a stored PIN, quotes that wait until the test answers them, writes that
// answer a hash at once and receipts that the test scripts, and debounce
// waits that fire only when the test says so.
#include <QHash>
#include <QStringList>

#include "AppFixture.h"
#include "app/modules/convert/ConvertController.h"
#include "app/modules/convert/swap/SwapController.h"
#include "core/common/Completion.h"
#include "core/swap/SwapOperations.h"
#include "ui/pin/PinSheets.h"

namespace swap_test {

inline const QString kPin = QStringLiteral("246810");
inline const QString kBrvn = QStringLiteral("0x00000000000000000000000000000000000b8b1e");
inline const QString kWbrv = QStringLiteral("0x00000000000000000000000000000000000b8b2e");

// Units of a decimal text (18 decimals).
BigInt swapUnits(const QString &amount);

class ScriptedSwap : public SwapOperations
{
public:
    // A quote's answer: its units (none: the router refuses the trade), or
    // the text of a failure it throws (it could not be read).
    using QuoteAnswer = std::variant<std::optional<BigInt>, QString>;
    struct Quote
    {
        bool out = true; // quoteOut, else quoteIn
        QString amount, from, to;
        async::Completion<QuoteAnswer> answer;
    };
    mutable QList<Quote> quotes;
    // "op from first second to" of each write, in order; a write given the
    // gas of MAX adds " at <gas price>".
    mutable QStringList writes;
    // What the next writes answer instead of their hashes, in order.
    mutable QStringList answers;
    std::variant<BigInt, QString> allowance = BigInt(0);
    // What coinSwapFee answers (at once, or when the test answers it while
    // `holdFees`), and the values it was asked for.
    std::optional<CoinSwapGas> coinGas = CoinSwapGas{};
    bool holdFees = false;
    mutable QList<async::Completion<std::optional<CoinSwapGas>>> heldFees;
    mutable QList<BigInt> feeAskedFor;
    // The gas of a fee, at a gas price of 1000 units.
    static CoinSwapGas gasOf(const BigInt &fee) { return {fee / 1000, 1000}; }

    // Answers quote i, or has it fail with `why`.
    void answer(int i, std::optional<BigInt> units) { quotes[i].answer.resolve(QuoteAnswer(std::move(units))); }
    void fail(int i, const QString &why) { quotes[i].answer.resolve(QuoteAnswer(why)); }
    // The hash the n-th write (from 1) answers.
    static QString hashOf(int n) { return QStringLiteral("0x%1").arg(n, 64, 10, QLatin1Char('0')); }

    QCoro::Task<std::optional<BigInt>> quoteOut(QString amountIn, QString from, QString to, eth::Deadline) const override;
    QCoro::Task<std::optional<BigInt>> quoteIn(QString amountOut, QString from, QString to, eth::Deadline) const override;
    QCoro::Task<QString> swapECoinToToken(QString key, QString from, QString a, QString b, QString to,
                                          std::optional<CoinSwapGas> gas) const override;
    QCoro::Task<QString> swapCoinToEToken(QString key, QString from, QString a, QString b, QString to) const override;
    QCoro::Task<QString> swapETokenToCoin(QString key, QString from, QString a, QString b, QString to) const override;
    QCoro::Task<QString> swapTokenToECoin(QString key, QString from, QString a, QString b, QString to) const override;
    QCoro::Task<QString> swapETokenToToken(QString key, QString from, QString a, QString b, QString to) const override;
    QCoro::Task<QString> swapTokenToEToken(QString key, QString from, QString a, QString b, QString to) const override;
    QCoro::Task<QString> approveTokenAmount(QString key, QString token) const override;
    QCoro::Task<std::variant<BigInt, QString>> checkTokenApproveAmount(QString owner, QString token,
                                                                       std::optional<eth::Deadline>) const override;
    QCoro::Task<std::optional<CoinSwapGas>> coinSwapFee(QString owner, QString from, QString to,
                                                        BigInt value) const override;
    QCoro::Task<QString> wrap(QString amount, QString key, QString wrapped, std::optional<CoinSwapGas> gas) const override;
    QCoro::Task<QString> unwrap(QString amount, QString key, QString wrapped) const override;

private:
    QCoro::Task<std::optional<BigInt>> quote(bool out, QString amount, QString from, QString to) const;
    QString write(const QString &text) const;
};

class SwapTest : public app_test::StoreAppTest
{
protected:
    SwapTest();
    ~SwapTest() override;

    // A wallet row for a fresh key, stored encrypted as wallet creation does.
    Wallet addWallet(const QString &name);
    void setBalance(const Wallet &wallet, const QString &ticker, const QString &balance);
    // Opens "/convert" with `wallet` and waits until the tab lists its assets.
    void openConvert(const Wallet &wallet);
    SwapController *swap() const;
    ConvertController *convert() const;
    // The asset of the tab's list with this ticker.
    Asset asset(const QString &ticker) const;
    // Fires the side's debounce and answers the quote it asks with `units`.
    void quoteAnswered(int side, std::optional<BigInt> units);
    // "Swap" and the PIN; then waits until the pane is unlocked.
    void swapWithPin();
    // "Swap" tapped and the PIN typed, for a swap that sends nothing and
    // keeps the form: until its quote is asked again.
    void swapWithPinUntilRequoted();

    std::shared_ptr<ScriptedSwap> scripted = std::make_shared<ScriptedSwap>();
    // Receipt statuses the poller reads, by hash (0 when not listed).
    QHash<QString, int> receipts;
    QString coinRowId, brvnRowId, wbrvRowId;

private:
    // "Swap" tapped and the PIN typed on its sheet.
    void startSwapWithPin();
};

} // namespace swap_test

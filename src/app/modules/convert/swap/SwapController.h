#pragma once
// The "Swap" tab of the convert screen: the chain's coin and tokens with the
// screen wallet's balances, a quote for the other side 1 s after the last
// edit of either amount (with a 0.5 % bound), the coin / wrapped coin pair
// wrapped or unwrapped one to one, and on "Swap" the PIN, an approval of the
// router where the allowance is short (awaited to its receipt), the swap,
// its receipt and the outcome. Works on the first non-debug chain row and on
// ConvertController's wallet.
//
// The swap and its approval wait under flows::WriteWait: in words from the
// moment they are signed and sent, a wait the user may leave. Both are
// followed for the run (flows::FollowedWrites, kind kWriteKind): while one of
// the wallet's on the swap's chain is followed, from this screen or an
// earlier opening of it, the form holds ("Swap" disabled, heldNotice shown).
//
// A quote answers for the edit, side and pair it was asked for: an answer
// that arrives after any later edit, reset, pair or wallet change is dropped,
// and any edit cancels both sides' waits. "Swap" is enabled only by the
// quote of the last edit; the trade is fixed when it is tapped and checked
// again after the PIN. A quote waits in place (flows::ReadWait::Shown::
// InPlace): its words show where the estimate and the bound go, the earlier
// quote's estimate is gone, and a quote not read within the bound is said so
// with a way to read it again (quoteNote, quoteFailure, readQuoteAgain);
// never an estimate or bound of 0.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/base/CustomController.h"
#include "app/flows/FollowedWrites.h"
#include "app/flows/ReadWait.h"
#include "app/modules/convert/swap/Asset.h"
#include "app/modules/convert/swap/Debounce.h"
#include "app/modules/convert/swap/SwapRules.h"
#include "core/swap/SwapOperations.h"
#include "store/database/Watch.h"
#include "store/rows/Chain.h"
#include "store/rows/QueryRows.h"
#include "store/rows/Token.h"
#include "store/rows/Wallet.h"

class ConvertController;

namespace ui {
class OverlayEntry;
}
namespace flows {
class HeldForm;
class WriteWait;
} // namespace flows

class SwapController : public CustomController
{
    Q_OBJECT
public:
    SwapController();

    static inline const QString kSwapSuccessful = QStringLiteral("Swap Successful");
    static inline const QString kSwapUnsuccessful = QStringLiteral("Swap Unsuccessful");
    // What its waits and toasts call a swap, and the kind of its follows.
    static inline const QString kSwapName = QStringLiteral("swap");
    static inline const QString kWriteKind = QStringLiteral("swap");
    static flows::WriteLabel swapLabel();
    // The wait's notice while a swap whose answer was lost waits, and while
    // an answered one waits for its receipt.
    static QString followedNoteFor(const QString &hash);
    static QString sentNoteFor(const QString &hash);
    static inline const QString kApprovalUnsuccessful = QStringLiteral("Approval Unsuccessful");
    static inline const QString kNoOperation = QStringLiteral("These two assets cannot be swapped.");
    static inline const QString kNoService = QStringLiteral("The exchange could not be reached.");
    static inline const QString kNoFeeEstimate = QStringLiteral("The network fee could not be estimated.");
    static inline const QString kTradeChanged = QStringLiteral(
        "The trade changed while the PIN was asked. Check it and swap again.");
    static inline const QString kPriceMoved = QStringLiteral(
        "The price moved beyond the allowed slippage of 0.5%, so nothing was sent. The new quote is shown: check it "
        "and swap again.");
    static inline const QString kMaxAssetsChanged = QStringLiteral(
        "MAX was not applied: the wallet or the assets changed while its network fee was read.");
    static inline const QString kMaxSwapRunning = QStringLiteral(
        "MAX was not applied: a swap was sent while its network fee was read.");

    // Makes the tab's service for the swap's chain; none when it cannot
    // (logged). The default reads the chain id from the chain row's node.
    using ServiceFactory = std::function<QCoro::Task<std::shared_ptr<SwapOperations>>(Chain chain)>;
    static void setServiceFactory(ServiceFactory factory); // {}: the default

    // ---- state the pane draws ----
    QWidget *swapContext() const { return m_swapContext; }
    void setSwapContext(QWidget *context) { m_swapContext = context; }
    const QList<Chain> &chainList() const { return m_chainList; }
    ConvertController *convertController() const;
    const std::optional<Asset> &payAsset() const { return m_payAsset; }
    const std::optional<Asset> &receiveAsset() const { return m_receiveAsset; }
    QString payText() const { return m_payText; }
    QString receiveText() const { return m_receiveText; }
    const QList<Asset> &assets() const { return m_assets; }
    bool hasService() const { return m_swapService != nullptr; }
    QString buttonText() const { return m_buttonText; }
    // "Swap" is offered: the quote of the last edit, and no swap of the
    // wallet followed on the chain.
    bool canSwap() const;
    // While a swap (or its approval) of the wallet is followed: what the form
    // says of it, with the node's last word; "" otherwise.
    QString heldNotice() const;
    const std::optional<flows::HeldWrite> &held() const;
    // The form's hold: its notice offers Cancel once the node refuses the write.
    flows::HeldForm *heldForm() const { return m_hold; }
    double rate() const { return m_rate; }
    int wrapDirection() const { return m_wrapDirection; }
    bool isWrap() const { return m_isWrap; }
    // The bound: minimum receive (edit mode 1) or maximum pay (edit mode 2),
    // sent in exact units and shown rounded toward the user ("0.0000" before
    // a quote).
    const BigInt &limitUnits() const { return m_limitUnits; }
    QString limitText() const { return m_limitText; }
    int editMode() const { return m_editMode; }
    bool isQuoting() const { return m_isQuoting; }
    // While a quote is asked: what it waits for; once one could not be
    // read: why ("" otherwise).
    QString quoteNote() const;
    QString quoteFailure() const;
    static flows::ReadLabel quoteLabel();
    // The quote of the edit shown, asked again at once.
    void readQuoteAgain();
    bool isBusy() const { return m_isBusy; }
    Debounce &payTimer() const { return *m_payTimer; }
    Debounce &receiveTimer() const { return *m_receiveTimer; }
    // The open asset picker's layer, or null.
    ui::OverlayEntry *assetPicker() const;

    // ---- input ----
    void onPayTextChange(const QString &text);
    void onReceiveTextChange(const QString &text);
    void getPayRate();
    void getReceiveRate();
    void onMaxTap();
    void onChangeBetween();
    void selectAsset(int side);
    void onSelectAsset(int side, const Asset &asset);
    void checkConditionBRVnWBRV();
    void setNormal(bool isZero = false);
    // ConvertController's wallet changed.
    void onChangeWallet();
    QCoro::Task<void> onSwap();

signals:
    // onChangeWallet ran.
    void walletChanged();

protected:
    void onReady() override;
    void onClose() override;

private:
    QCoro::Task<void> getPreData();
    QCoro::Task<void> getAllAssets();
    void onTokenRows(const QList<Token> &rows);
    void updateBalance();
    void onBalances(const QList<GetWalletBalanceResult> &rows);
    QCoro::Task<void> payQuote(quint64 generation);
    QCoro::Task<void> receiveQuote(quint64 generation);
    // A quote landed: its bound (the minimum receive, else the maximum pay)
    // and whether "Swap" may send it; `covered`: the balance pays the trade.
    void applyBound(const std::optional<BigInt> &quote, bool minimum, bool covered);
    // The quote of `amount` (exact in, or exact out) under a wait in place of
    // its own: the units, none for a router that refuses the trade; none at
    // all when it could not be read (the wait says why) or went.
    QCoro::Task<std::optional<std::optional<BigInt>>> readQuote(bool exactIn, QString amount);
    // The quote could not be read: no estimate, no bound, "Swap" off.
    void quoteFailed();
    // What "Swap" says when the pay asset's balance does not cover `text`.
    QString shortBalanceText() const;
    void clearBound();
    // An edit of a side (edit mode 1 or 2) begins.
    void startEdit(int editMode);
    // The edited side's quote asked again: the old estimate and bound go.
    void quoteEditedSide();
    QCoro::Task<void> maxOfCoin();
    // Nothing was sent (the pool moved beyond the bound, an allowance was not
    // read): the form stays and its quote is asked again at once;
    // `errorText` is told ("" when it was told already or the user left).
    void requote(QPointer<flows::WriteWait> wait, const QString &errorText);
    // Reads the allowance (a wait of its own) and waits for the approval the
    // pay token needs, if any; the error text ("" when the allowance was not
    // read: told, or its wait left), or none when the swap may go on.
    QCoro::Task<std::optional<QString>> approveIfShort(Wallet wallet, Chain chain, Asset pay, QString need,
                                                       QPointer<flows::WriteWait> wait);
    QCoro::Task<QString> sendSwap(Wallet wallet, swap_rules::Operation op);
    // Waits for the swap's receipt under its wait in words; a swap whose
    // answer was lost (`followed`) under the notice that it is followed, with
    // its last word, after the toast has faded.
    QCoro::Task<void> checkHash(QString result, QString rpcUrl, QPointer<flows::WriteWait> wait, bool followed);
    void finish(QPointer<flows::WriteWait> wait, const QString &errorText);
    // The followed swap that holds the form, for the wallet and chain now.
    void refreshHeld();
    QString payBalance() const;
    QString swapRpcUrl() const;
    QString tickerOf(const std::optional<Asset> &asset) const;
    std::optional<Wallet> currentWallet() const;
    void setPayText(const QString &text);
    void setReceiveText(const QString &text);
    void newGeneration() { ++m_generation; }

    QPointer<QWidget> m_swapContext;
    QList<Chain> m_chainList;
    mutable QPointer<ConvertController> m_convertController;
    std::optional<Asset> m_payAsset;
    QString m_payText;
    std::optional<Asset> m_receiveAsset;
    QString m_receiveText;
    QList<Asset> m_assets;
    WatchHandle<QList<GetWalletBalanceResult>> m_balanceSubscription;
    WatchHandle<QList<Token>> m_tokenSubscription;
    std::shared_ptr<SwapOperations> m_swapService;
    Debounce *m_payTimer;
    Debounce *m_receiveTimer;
    QString m_buttonText = swap_rules::kSwap;
    bool m_canSwap = false;
    double m_rate = 0;
    int m_wrapDirection = 0;
    bool m_isWrap = false;
    BigInt m_limitUnits = 0;
    QString m_limitText = swap_rules::kNoBound;
    int m_editMode = 0;
    bool m_isQuoting = false;
    QPointer<flows::ReadWait> m_quoteWait; // the edit's quote, until the next edit
    bool m_isBusy = false;
    QPointer<ui::OverlayEntry> m_assetPicker;
    flows::HeldForm *m_hold;
    quint64 m_generation = 0;
    // The coin's MAX: the latest one asked lands, and the swap of the amount
    // it filled in goes out at the gas price its fee was computed with.
    struct MaxOfCoin
    {
        QString payText;
        CoinSwapGas gas;
    };
    quint64 m_maxAsk = 0;
    std::optional<MaxOfCoin> m_maxOfCoin;
};

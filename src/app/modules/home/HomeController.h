#pragma once
// The state of the home screen ("/home"): the stored wallets and the selected
// one, the selected network (a chain row, kept under "SELECTED_CHAIN_ID")
// with its coin and tokens, every wallet's balances and dollar total on that
// network, and the selected wallet's transactions in the selected asset. All
// of it follows the store through watched reads; the views draw it and
// forward taps.
//
// The operations live in one file per concern:
//   HomeController.cpp         lifecycle, wallets, network, assets, balances,
//                              transactions and the selections
//   HomeActions.cpp            what the screen's shortcuts and buttons open
//   HomeOnboarding.cpp         the add-wallet dialog, a new phrase and its
//                              verification
//   HomeWalletName.cpp         naming and creating a wallet, the first PIN
//   HomeImportWallet.cpp       the import dialog
//   HomeTransactionDetail.cpp  transaction detail, cancel and speed-up
//   HomeBalances.cpp           the first read of a selected wallet's balances
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/base/CustomController.h"
#include "app/flows/ReadWait.h"
#include "app/modules/home/detail/TransactionDetail.h"
#include "app/modules/home/onboarding/OnboardingRandom.h"
#include "app/modules/home/onboarding/VerifyTiles.h"
#include "core/models/AssetsModel.h"
#include "core/models/Enums.h"
#include "core/models/TransactionModel.h"
#include "store/database/OffThreadWatch.h"
#include "store/database/Watch.h"
#include "store/rows/Chain.h"
#include "store/rows/QueryRows.h"
#include "store/rows/Token.h"
#include "store/rows/TrxRows.h"
#include "store/rows/Wallet.h"

class QTimer;
namespace ui {
class OverlayEntry;
}

// Reaches one wallet card's turning disc while that card is on screen: the
// wallet pane binds each card it shows to the card's key.
class WalletCardKey
{
public:
    void bind(QWidget *card) { m_card = card; }
    QWidget *card() const { return m_card; }
    // Starts or stops the disc; nothing when the card is not on screen.
    void setTurning(bool turning) const;

private:
    QPointer<QWidget> m_card;
};
using WalletCardKeyRef = std::shared_ptr<WalletCardKey>;

class HomeController : public CustomController
{
    Q_OBJECT
public:
    // Key of the key-value store: the selected chain row's id as decimal text.
    static inline const QString kSelectedChainKey = QStringLiteral("SELECTED_CHAIN_ID");
    // Wait between the first wallet list and the selection of its first wallet.
    static constexpr int kFirstSelectionMs = 100;

    HomeController();
    ~HomeController() override;

    // ---- state the panes draw ----
    // The screen that dialogs and toasts of this controller open over; the
    // home view sets it at every redraw.
    QWidget *homeContext() const { return m_homeContext; }
    void setHomeContext(QWidget *context) { m_homeContext = context; }

    const std::optional<Chain> &selectedChain() const { return m_selectedChain; }
    const QList<Wallet> &wallets() const { return m_wallets; }
    const std::optional<Wallet> &selectedWallet() const { return m_selectedWallet; }
    const QList<WalletCardKeyRef> &walletCardKeys() const { return m_walletCardKeys; }
    const QList<AssetsModel> &assets() const { return m_assets; }
    const std::optional<AssetsModel> &selectedAsset() const { return m_selectedAsset; }
    bool reloadTokens() const { return m_reloadTokens; }
    // Wallet row id -> asset id -> balance text as stored.
    using BalanceMap = QMap<qint64, QMap<QString, QString>>;
    const BalanceMap &coinBalances() const { return m_coinBalances; }
    const BalanceMap &tokenBalances() const { return m_tokenBalances; }
    // Wallet row id -> the wallet's total in dollars on the selected network.
    const QMap<qint64, QString> &walletFiatTotals() const { return m_walletFiatTotals; }
    // Newest first.
    const QList<TransactionModel> &transactions() const { return m_transactions; }
    // Changes whenever transactions() does, so a view knows when to look.
    quint64 transactionsRevision() const { return m_transactionsRevision; }
    // The last change of transactions(), from revision `from` to the current
    // one: `added` rows on top, and the rows whose values changed. A view
    // that shows revision `from` needs no more; `from` is 0 after a new list.
    struct TransactionsChange
    {
        quint64 from = 0;
        qsizetype added = 0;
        QList<TransactionModel> changed;
    };
    const TransactionsChange &lastTransactionsChange() const { return m_lastTransactionsChange; }

    // The selected wallet's balance entry for `asset` (none when absent).
    [[nodiscard]] std::optional<QString> selectedBalanceOf(const AssetsModel &asset) const;

    // ---- balances not stored yet (HomeBalances.cpp) ----
    // A wallet whose balances on the selected network the store does not
    // hold (an imported one, before the periodic run reached it) shows none:
    // once selected, its coin and tokens are read at once under a wait in
    // place (flows::ReadWait::Shown::InPlace) that ends within the bound, and
    // shown until the store holds its own (the run's, which win). Meanwhile
    // its card, the balance line and its asset rows say the balance is being
    // read, or why it could not be read with "Read again": never 0 or $0.
    // The wallet's balances on the selected network are known (stored, or read).
    [[nodiscard]] bool hasBalances(qint64 walletId) const;
    // Its total in dollars on the selected network: the stored balances', or
    // the read ones' at the assets' prices; none while neither is known.
    [[nodiscard]] std::optional<QString> walletTotal(qint64 walletId) const;
    // The read of the wallet's balances under way ("" when none), and why it
    // could not read them ("" unless it failed).
    [[nodiscard]] QString balanceNote(qint64 walletId) const;
    [[nodiscard]] QString balanceFailure(qint64 walletId) const;
    // The selected wallet's balances again.
    void readBalancesAgain();
    static flows::ReadLabel balancesLabel();

    // ---- selections ----
    // A tap on the card at `index`: selects the wallet, the network's coin
    // (when the assets are known) and turns only that card's disc.
    void onSelectWallet(Wallet wallet, int index);
    void onSelectAsset(AssetsModel asset);
    // The network picker: stores the row id and rebuilds the assets.
    void onNodeSelect(Chain chain);

    // ---- shortcuts and buttons (HomeActions.cpp) ----
    // "/node" and "/convert" need a wallet: without one they show the
    // "No Wallet Found" warning instead.
    void openNode();
    void openConvert();
    void openSetting();
    // Need a selected wallet (and asset for send); nothing otherwise.
    void openSend();
    void openNft();
    // The receive dialog of the selected wallet over `context`.
    void openReceive(QWidget *context);
    // "/import-token" with the first non-debug chain row.
    void openImportToken();
    void noWalletDialog();

    // ---- onboarding (HomeOnboarding.cpp, HomeWalletName.cpp, HomeImportWallet.cpp) ----
    // One onboarding dialog is open at a time; each step closes its own
    // before it opens the next. The phrase lives only in the open dialog and
    // the calls between them.
    using VerifyTile = onboarding_tiles::VerifyTile;
    // Where the phrase of the name dialog came from.
    static constexpr int kCreatedPhrase = 0;
    static constexpr int kImportedPhrase = 1;
    // The waits after a right and after a wrong answer of the phrase check.
    struct VerifyPauses
    {
        int rightMs = 1000;
        int wrongMs = 2000;
    };
    // For tests.
    static void setVerifyPauses(VerifyPauses pauses);
    // Entropy, tile order and avatar seeds; for tests only.
    void setOnboardingRandom(OnboardingRandom random) { m_onboardingRandom = std::move(random); }
    // The open onboarding dialog's layer, or null.
    ui::OverlayEntry *onboardingDialog() const;

    // The add-wallet dialog: the "Add Account" card and the warning's
    // "Add Wallet" button open it.
    void addWalletDialog();
    // 0 new wallet, 1 existing wallet; back to 0 whenever the dialog closes.
    int addWalletChoice() const { return m_addWalletChoice; }
    void setAddWalletChoice(int choice);
    // "Next": the phrase dialog (choice 0) or the import dialog (choice 1).
    void addWalletNext();

    // The phrase dialog with a new 12-word phrase, or with `phrase` again.
    void createWalletDialog(std::optional<QString> phrase = std::nullopt);
    // "Copy all words".
    void copyPhrase(QString phrase);
    // "I have written these down".
    void phraseWrittenDown(QString phrase);

    // The check of the phrase, word by word from word 1.
    void verifySeedDialog(QString phrase);
    // Back arrow and "I forget my words": the phrase dialog with the same phrase.
    void verifyBack(QString phrase);
    // New tiles for the word at `index` (0-based).
    void pickRandomWards(QString phrase, int index);
    // A tap on tile `tileIndex` showing `word`.
    void verify(QString phrase, QString word, int tileIndex);
    // 1-based position of the word asked.
    int verifyWordNumber() const { return m_verifyWordNumber; }
    const QList<VerifyTile> &verifyTiles() const { return m_verifyTiles; }

    // The name dialog for a verified (kCreatedPhrase) or an imported phrase.
    void addWalletName(QString phrase, int source);
    // A new avatar seed: 60 letters and digits.
    QString generateRandomWord();
    // The name dialog's back arrow: the step before it again.
    void walletNameBack(QString phrase, int source);
    // The name dialog's "Next": the first wallet also sets the PIN.
    void walletNameNext(QString phrase, QString name, int source);
    QCoro::Task<void> createWithPin(QString phrase, QString name, int source);
    QCoro::Task<void> createWithoutPin(QString phrase, QString name, int source);

    // The import dialog, its fields empty, on the 12-word tab.
    void importWalletDialog();
    bool isTwelveWords() const { return m_isTwelveWords; }
    const QString &importError() const { return m_importError; }
    // The fields' texts of the 12- or 24-word tab.
    const QStringList &importWords(bool twelve) const { return twelve ? m_words12 : m_words24; }
    // Typing in field `index` of a tab (no redraw).
    void setImportWord(bool twelve, int index, QString text);
    // True when every field of the shown tab holds a list word.
    [[nodiscard]] bool importFieldsValid() const;
    // The tab bar: 0 twelve words, 1 twenty-four; empties both tabs.
    void handleTabChange(int index);
    void clearFields();
    void clearFields24();
    bool validateFormWithError();
    void resetFormWithError();
    QCoro::Task<void> pastePhrase();
    QCoro::Task<void> paste24Phrase();
    // A phrase pasted into one of a tab's fields: fills the tab's fields as
    // its "Paste All" does with the clipboard's text.
    void pasteText(bool twelve, const QString &text);
    // "Next" and the last field's action: hands the phrase to the name dialog.
    void confirmAction();

    // ---- transaction detail (HomeTransactionDetail.cpp) ----
    // A tap on a transaction row: the detail dialog over `context`'s window,
    // redrawn at every update; toasts over `context`.
    void trXDetailDialog(QWidget *context, TransactionModel trx, TrXType type);
    // "Speed UP" and "Cancel" of a pending own send of the coin or a token:
    // after the PIN, the row is marked, the replacement sent on the listed
    // network and stored as a new pending row; the original row is then
    // cancelled, or after a failure keeps its status (or takes its
    // receipt's). One whose bytes neither a node nor the wallet holds is
    // replaced anew at its row's nonce. Complete when the rows are written.
    QCoro::Task<void> speedUp(TransactionModel trx);
    QCoro::Task<void> cancel(TransactionModel trx);
    // The network the listed transactions are on: the selected one, else the
    // first chain row; and the web address of its explorer.
    [[nodiscard]] std::optional<Chain> transactionChain() const;
    QString selectedExplorerBase() const;
    // The prices the detail dialog takes when it opens, and what it shows of
    // `trx` now with them.
    home_detail::OpenPrices detailPrices() const;
    home_detail::TransactionDetail transactionDetail(const TransactionModel &trx, TrXType type,
                                                     const home_detail::OpenPrices &prices) const;

protected:
    void onInit() override;
    void onClose() override;

private:
    // ---- onboarding ----
    enum class OnboardingStep { none, addWallet, phrase, verify, name, import };
    void openOnboardingDialog(QWidget *content, OnboardingStep step, bool dismissOnTapOutside);
    void closeOnboardingDialog();
    void onOnboardingClosed(OnboardingStep step);
    QString newPhrase();
    // Runs `then` after `ms` unless the phrase check closes first.
    void afterVerifyPause(int ms, std::function<void()> then);
    void reopenStepBeforeName(QString phrase, int source);
    void failedCreation(QString error, QString phrase, int source);
    QCoro::Task<void> pasteInto(bool twelve);

    OnboardingRandom m_onboardingRandom;
    QPointer<ui::OverlayEntry> m_onboardingDialog;
    OnboardingStep m_onboardingStep = OnboardingStep::none;
    int m_addWalletChoice = 0;
    int m_verifyWordNumber = 1;
    QList<VerifyTile> m_verifyTiles;
    QTimer *m_verifyPause = nullptr;
    std::function<void()> m_afterVerifyPause;
    QString m_importError;
    QStringList m_words12;
    QStringList m_words24;
    bool m_isTwelveWords = true;
    // Bumped at every opening of the import dialog, so a paste finishing
    // late does not fill a newer dialog.
    quint64 m_importGeneration = 0;

    // ---- following the store ----
    void setPreData();
    QCoro::Task<void> getCoin();
    [[nodiscard]] QCoro::Task<std::optional<Chain>> storedOrFirstChain();
    void getTokens(QString chainId);
    void getBalance(Chain chain);
    void onChangeTrxStream();

    void onWalletRows(const QList<Wallet> &rows);
    void selectFirstWallet();
    void onChainRows(const QList<Chain> &rows);
    void onTokenRows(const QList<Token> &rows, const QString &chainId);
    void onBalanceRows(const QList<GetWalletBalanceByChinIdResult> &rows);
    // Starts the read of the selected wallet's balances when the store holds
    // none of them and none is read for it (HomeBalances.cpp).
    void readBalancesIfNone();
    QCoro::Task<void> readBalances(Wallet wallet, Chain chain);
    // A balance the read of the selected wallet brought (none when it did not).
    [[nodiscard]] std::optional<QString> readBalanceOf(const AssetsModel &asset) const;
    [[nodiscard]] bool readsFor(qint64 walletId) const;
    // A delivered list, made into transactions on a worker.
    using Delivery = std::function<QList<TransactionModel>()>;
    void takeTransactions(Delivery delivery);
    // Merges the waiting deliveries one after another off the UI thread.
    QCoro::Task<void> mergeDeliveries();
    void clearTransactions();
    // Sets the price of assets[index], in the selected asset too when that is
    // the same entry.
    void setAssetPrice(int index, const QString &price);

    QPointer<QWidget> m_homeContext;
    std::optional<Chain> m_selectedChain;
    QList<Wallet> m_wallets;
    std::optional<Wallet> m_selectedWallet;
    QList<WalletCardKeyRef> m_walletCardKeys;
    QList<AssetsModel> m_assets;
    std::optional<AssetsModel> m_selectedAsset;
    // Where the selected asset is in m_assets; none once that list was
    // replaced (the selection then holds the old network's asset).
    std::optional<int> m_selectedAssetIndex;
    bool m_reloadTokens = true;
    BalanceMap m_coinBalances;
    BalanceMap m_tokenBalances;
    QMap<qint64, QString> m_walletFiatTotals;
    bool m_balancesDelivered = false; // the watch of the selected network delivered
    QPointer<flows::ReadWait> m_balanceWait;
    qint64 m_balanceWallet = -1; // whose balances m_balanceWait reads
    QString m_balanceChain;      // on which chain row
    // What the reads brought, by "<wallet id>/<chain row id>": asset id ->
    // amount, of the coin and of the tokens.
    struct ReadBalances
    {
        QMap<QString, QString> coin;
        QMap<QString, QString> tokens;
    };
    QHash<QString, ReadBalances> m_readBalances;
    [[nodiscard]] QString readKey(qint64 walletId) const;
    QList<TransactionModel> m_transactions;
    quint64 m_transactionsRevision = 0;
    TransactionsChange m_lastTransactionsChange;
    std::optional<Delivery> m_waitingDelivery;
    bool m_merging = false;
    // Bumped whenever another list is followed, so a merge of the one left
    // behind is dropped.
    quint64 m_streamGeneration = 0;

    WatchHandle<QList<Wallet>> m_walletSubscription;
    WatchHandle<QList<Chain>> m_chainSubscription;
    WatchHandle<QList<Token>> m_tokenSubscription;
    WatchHandle<QList<GetWalletBalanceByChinIdResult>> m_balanceSubscription;
    OffThreadHandle<CoinTrx> m_coinTrxSubscription;
    OffThreadHandle<TokenTrx> m_tokenTrxSubscription;

    QTimer *m_firstSelection;
    // Bumped by every network pick, so the start-up read of the stored
    // network drops its answer when the user picked one meanwhile.
    quint64 m_chainGeneration = 0;

    // ---- transaction detail (HomeTransactionDetail.cpp) ----
    // Cancel (action Cancel) or speed-up (SpeedUp) of `trx`.
    QCoro::Task<void> replaceTrx(TransactionModel trx, ActionType action);
    // Hashes of the rows being replaced: a second tap on either button of
    // such a row (a double click) starts nothing and opens no second PIN sheet.
    QSet<QString> m_replacing;
};

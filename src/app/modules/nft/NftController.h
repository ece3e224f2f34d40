#pragma once
// The controller of "/nft": one wallet on one chain. It owns the chain client
// (HTTP, with a WebSocket for the contract events) and the services on it,
// the watched coin and node-token balances, the mint price and stock, the
// three NFT lists (NftListLoads.cpp, rules in NftLists.h), the selection of
// the detail panel and the pending-mint tracker (NftPendingTrx.cpp).
//
// The opening reads wait in place: the chain id, price and stock under a
// flows::ReadWait (Shown::InPlace) whose words the price strip shows until
// they are read, or why they could not be with "Read again"; each list's
// history and checks end within the same bound (TxSender::waitBound), and a
// list says it is being read until its first load settles. Nothing that was
// not read shows as 0, "0 Left" or "No NFT".
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

#include "app/base/CustomController.h"
#include "app/flows/FollowedWait.h"
#include "app/flows/FollowedWrites.h"
#include "app/flows/HeldForm.h"
#include "app/flows/ReadWait.h"
#include "app/flows/WriteWait.h"
#include "app/modules/nft/NftLists.h"
#include "app/modules/nft/NftMintState.h"
#include "app/modules/nft/NftPendingMints.h"
#include "app/modules/nft/detail/NftDetailRows.h"
#include "core/decimal/Big.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/LogStream.h"
#include "core/eth/ReceiptPoller.h"
#include "core/eth/SentFollow.h"
#include "core/nft/NftDaoService.h"
#include "core/nft/NftMarketPlaceService.h"
#include "core/storage/KeyValueStore.h"
#include "core/swap/SwapService.h"
#include "store/rows/Wallet.h"

class QWidget;
namespace ui {
class OverlayEntry;
}

// The controller's waits; tests shorten them.
struct NftTimings
{
    std::chrono::milliseconds listRefresh{20000}; // the periodic reload of the three lists
    std::chrono::milliseconds priceReload{30000}; // price and stock read again after a blank
    std::chrono::milliseconds pendingPause{5000}; // each of the tracker's two waits
    std::chrono::milliseconds quoteRetry{5000};   // a failed BRVN quote is asked again
};

class NftController : public CustomController
{
    Q_OBJECT
public:
    enum Tab { Owned = 1, ForSell = 2, Store = 3 };

    NftController();
    ~NftController() override;

    // Timings of controllers made afterwards.
    static void setDefaultTimings(NftTimings timings);

    // ---- the screen ----
    void setContext(QWidget *context) { m_context = context; }
    QWidget *context() const { return m_context; }
    const Wallet &wallet() const { return m_wallet; }
    // The screen's chain client; none until getNetworks made it.
    const std::optional<eth::JsonRpcClient> &client() const { return m_client; }
    const Chain &chain() const { return m_chain; }
    const std::optional<NftDaoService> &nftDaoService() const { return m_nftDaoService; }
    const std::optional<NftMarketPlaceService> &nftMarketPlaceService() const { return m_nftMarketPlaceService; }
    const std::optional<SwapService> &swapService() const { return m_swapService; }
    const Big &coinBalance() const { return m_coinBalance; }
    const Big &nodeTokenBalance() const { return m_nodeTokenBalance; }
    bool watchesNodeTokenBalance() const { return bool(m_nodeTokenBalanceSubscription); }
    // The contract's mint price in whole coins, exact; none until the first
    // read. A later read replaces it; until then the last one stays.
    const std::optional<Big> &mintPrice() const { return m_mintPrice; }
    // None until the first load.
    std::optional<qint64> nftStock() const { return m_nftStock; }
    // "Mint Now" may open its dialog: there is stock and nothing holds Mint
    // (isMintHeld).
    bool canMint() const { return m_nftStock && *m_nftStock >= 1 && !isMintHeld(); }
    // The mint's hold, in one place: a mint of this wallet on this chain
    // that left (or is on its way) and that the chain has not ended (its
    // stored pending entry is held, across screens and runs, answered or
    // not), or a followed approval of the node token for a mint.
    bool isMintHeld() const { return !m_heldMint.isEmpty() || m_mintWait || m_heldMintForm->isHeld(); }
    // The held mint of the wallet ("" when none).
    const QString &heldMint() const { return m_heldMint; }
    // The hold of Mint by the held mint (its stored entry) or, with none, by
    // the approval: its notice offers Cancel once the node refuses the
    // write's re-sends.
    flows::HeldForm *heldMintForm() const { return m_heldMintForm; }
    // While Mint is held: the screen's notice of what holds it
    // (flows::heldNote), with the node's last word on its re-send under it;
    // "" otherwise.
    QString heldNote() const { return m_heldMintForm->notice(); }
    static QString heldNoteFor(const QString &hash);
    // What a mint is called in its notices and the toast of its end.
    static flows::WriteLabel mintLabel();

    // ---- writes followed for the run (NftHeldWrites.cpp) ----
    // A trade of a token (buy, listing, cancellation, transfer, the sale's
    // approval) and a mint's approval are followed for the run
    // (flows::FollowedWrites) under these kinds: while one of the wallet's on
    // the screen's chain is, the form that would write it again holds (the
    // token's actions on the detail panel; Mint).
    static QString tokenKind(const QString &tokenId);
    static inline const QString kMintKind = QStringLiteral("nft mint");
    // The followed write of the wallet on the selected token, if any.
    const std::optional<flows::HeldWrite> &heldTrade() const { return m_heldTrade->held(); }
    // What the detail panel says of it under its actions, with the node's
    // last word; "" when none.
    QString heldTradeNote() const { return m_heldTrade->notice(); }
    // The hold of the token's actions: its note offers Cancel once the node
    // refuses the write.
    flows::HeldForm *heldTradeForm() const { return m_heldTrade; }

    // ---- the three lists ----
    const nft_lists::TileMap &list(Tab tab) const;
    // True while the wallet's For Sell list holds an active listing of `id`:
    // Owned then offers no second Sell.
    bool isListed(const QString &id) const { return m_sell.tiles.contains(id); }
    // The For Sell list has been loaded in full once: until then any owned
    // token may be listed.
    bool isForSellKnown() const { return m_forSellKnown; }
    // Owned offers Sell only for a token that is surely not listed.
    bool mayBeListed(const QString &id) const { return !m_forSellKnown || isListed(id); }
    static inline const QString kListingsLoading = QStringLiteral(
        "Your NFTs for sale are still loading; try again in a moment");
    // A list's load is still replaying or checking its events.
    bool isLoading(Tab tab) const;
    // No load of the list has settled since the screen opened (and none
    // failed to start): it is being read, and shows no "No NFT".
    bool isReading(Tab tab) const;
    // The list's load again now (its tab's "Read again").
    void readListAgain(Tab tab);
    // The list's last load that settled could not read all of it (its
    // history, or a token's check, failed for good): it may lack tokens, and
    // its tab says so rather than show it as complete.
    bool readFailed(Tab tab) const;
    int currentTab() const { return m_nftTab0; }
    // A change of the list tab (0 Owned, 1 For Sell, 2 Store): closes the
    // detail panel and reloads the lists.
    void setCurrentTab(int index);
    QString getNftImage(const QString &tokenUri) const;
    void handleGetOwnedNFT();
    void handleGetSellNFT();
    void handleGetStoreNFT();

    // ---- price, stock, refresh ----
    [[nodiscard]] QCoro::Task<void> getNetworks();
    [[nodiscard]] QCoro::Task<void> nftGlobalData();
    // Price and stock are read again in a while (priceReload); the last ones
    // read stay shown meanwhile.
    void updateNftData();
    // Until the price and stock were both read: the read under way, or why
    // they could not be read ("" when neither).
    QString priceNote() const;
    QString priceFailure() const;
    // The chain id (when it was not read), price and stock again.
    void readPriceAgain();
    static flows::ReadLabel chainIdLabel();
    static flows::ReadLabel priceLabel();
    static flows::ReadLabel stockLabel();
    void refreshData();
    bool isRefreshing() const;

    // ---- the detail panel ----
    // Counts every change of what the detail panel shows.
    quint64 detailRevision() const { return m_detailRevision; }
    bool isDetailOpen() const { return m_isDetailOpen; }
    double detailWidthFraction() const { return m_isDetailOpen ? 0.5 : 0.0; }
    const QString &nftId() const { return m_nftId; }
    const QString &nftImage() const { return m_nftImage; }
    const QString &nftUri() const { return m_nftUri; }
    int nftTab() const { return m_nftTab; }
    const QString &listingId() const { return m_listingId; }
    const std::optional<Listings> &selectedListing() const { return m_selectedListing; }
    // Selects the tile `id` of `tab` and opens the panel.
    void selectNft(Tab tab, const QString &id);
    void openDetailNFT();
    void hideDetailNFT();
    void onCloseDetailNFT();

    // ---- the detail panel's metadata and transfers (detail/NftDetailLoads.cpp) ----
    bool hasMetadata() const { return m_hasMetadata; }
    const std::optional<nft_detail::Metadata> &nftMetadata() const { return m_nftMetadata; }
    const QList<nft_detail::TrxItem> &nftTransfers() const { return m_nftTransfers; }
    [[nodiscard]] QCoro::Task<void> getTrxData();

    // ---- buying, cancelling, selling and sending (trade/) ----
    void checkListingNFTStatus();
    [[nodiscard]] QCoro::Task<void> onBuyNFTDialog();
    [[nodiscard]] QCoro::Task<void> onCancelDialog();
    [[nodiscard]] QCoro::Task<void> checkSellApproval();
    [[nodiscard]] QCoro::Task<void> onApprovalSellDialog();
    [[nodiscard]] QCoro::Task<void> getApprovalForSell();
    void onGetNFTPrice();
    void onKeyTap(const QString &digit);
    void leftButtonFunc();
    void rightButtonFunc();
    void rightLongPressFunc();
    void onEnterSellPrice();
    void resetSellPrice(); // when the price dialog closes
    const QString &sellPrice() const { return m_sellPrice; }
    bool isSellPriceValid() const { return m_isSellPriceValid; }
    [[nodiscard]] QCoro::Task<void> onSellConfirmationDialog(QString price);
    void onAskReceiverAddress();
    void onReceiverAddressChange(const QString &text);
    [[nodiscard]] QCoro::Task<void> onPasteAddress();
    [[nodiscard]] QCoro::Task<void> onSendDialog(QString receiver);
    const QString &receiverAddress() const { return m_receiverAddress; }
    const QString &receiverError() const { return m_receiverError; }
    const QString &receiverWarning() const { return m_receiverWarning; }
    bool isReceiverValid() const { return m_isReceiverValid; }
    void resetReceiver(); // when the receiver dialog closes
    // Tells why the shown token may not be sent now (listed, or listings not yet known).
    bool sendRefusedForListing();
    // Opens the claim report of the selected NFT.
    void openRewards();

    // ---- pending mints ----
    // The end of the sent write `hash` while the screen lives (Stopped once
    // it closed): flows::awaitFollowed, for a write followed for the run.
    [[nodiscard]] QCoro::Task<eth::ReceiptEnd> checkMintTrx(QString hash);
    // The stored list's changes (no screen needed). An entry is added on
    // disk before this completes; a failure throws.
    [[nodiscard]] static QCoro::Task<void> addPendingTrx(QString hash);
    [[nodiscard]] static QCoro::Task<void> addPendingTrx(MintPendingTrx entry);
    [[nodiscard]] static QCoro::Task<void> removeSolvedTrx(QString hash);
    // The mint `hash` holds Mint no more: the chain settled it.
    static void releaseMint(const QString &hash);
    // The cancel `cancel` of the mint `hash` is about to leave: noted in its
    // entry, on disk when this completes (throws, so that the cancel is not
    // sent, when it cannot be); forgotten again when it did not leave.
    [[nodiscard]] static QCoro::Task<void> rememberMintCancel(QString hash, QString cancel);
    static void forgetMintCancel(const QString &hash, const QString &cancel);
    [[nodiscard]] QCoro::Task<void> startHandlePendingTrx();
    // A mint the node refused never left: its entry goes, and the tracker
    // stops waiting for it.
    void dropRefusedMint(const QString &hash);
    // Follows the stored mint `entry` (with its account and nonce) on the
    // node of its chain's row until the chain settles it, sent again while no
    // node knows it, and changes the stored list then: once mined, released
    // while a screen of its chain tracks the list (its tracker tells the
    // outcome), else told by a toast that names it and dropped; dropped with
    // a toast when its nonce was taken, and with a log line when its chain
    // cannot be followed (no chain row serves it).
    // `chain`: the chain row it was paid on, whose chain an entry of an
    // earlier version takes when its bytes name none. What a node answers to
    // a re-send changes nothing. No screen needed.
    [[nodiscard]] static QCoro::Task<eth::FollowEnd> followMint(MintPendingTrx entry, Chain chain);
    // At start: the stored list read strictly (entries that do not read are
    // dropped with a log line), and every mint of it that names its account,
    // nonce and chain followed so on its chain row's node.
    [[nodiscard]] static QCoro::Task<void> followStoredMints();
    // The stored list, its entries that do not read dropped with a log line.
    static QJsonArray dropUnreadableMints();
    // The same at start, before anything else reads the list: its entries
    // measured and read on the work pool.
    [[nodiscard]] static QCoro::Task<void> dropUnreadableMintsOnWorkPool();
    const QString &pendingMintHash() const { return m_pendingMintHash; }
    const QList<MintPendingTrx> &pendingMints() const { return m_pendingMints; }
    bool isTrackingMints() const { return m_trackerBusy; }

    // ---- minting (NftMint.cpp; the dialog is NftMintDialog) ----
    const NftMintState &mintState() const { return m_mint; }
    // The open mint dialog's layer, or null.
    ui::OverlayEntry *mintDialog() const;
    // Reads the exact price, the BRVN quote and the fee, then opens the dialog.
    [[nodiscard]] QCoro::Task<void> onMintBS();
    // The BRVN worth the price shown (router quote), whole tokens rounded up
    // to 4 places (nft_mint_rules::shownQuote); none when the quote fails.
    [[nodiscard]] QCoro::Task<std::optional<Big>> getSwapRate();
    [[nodiscard]] QCoro::Task<void> onChangeMintBy(bool byBRV);
    // Approves the NFT contract for BRVN unless its allowance is above
    // `amount` (the quote; none: read it first), awaiting the approval's
    // receipt; then pays with BRVN.
    [[nodiscard]] QCoro::Task<void> getApprovalForMint(std::optional<Big> amount);
    // "Mint Now": the PIN over the dialog; given, the dialog closes and the
    // chosen payment is minted.
    [[nodiscard]] QCoro::Task<void> mintNow();
    // Signs and sends the mint paying `shownAmount` units: the BRV price, or
    // at most that much BRVN (a quote above it now stops the mint, nothing
    // sent); its own hash goes to the pending mints before it leaves, held,
    // and their tracker tells its outcome. Answered or not, its held entry
    // offers no other mint until the chain settles it, and its wait in words
    // (which the user may leave) lasts as long.
    // Price and stock are read again after every attempt, and once its
    // receipt is in.
    [[nodiscard]] QCoro::Task<void> onMint(bool byBRV, BigInt shownAmount);

protected:
    void onInit() override;
    void onReady() override;
    void onClose() override;

    // The check batches each list has out at most (each step of a batch one
    // JSON-RPC batch; their sizes are nft_lists::Replay's).
    static constexpr int kBatchesInFlight = 3;
    // The changed tiles applied in one turn of the event loop at most.
    static constexpr qsizetype kChangesPerTurn = 100;
    // The most tiles a list's map is sized for before its history is replayed.
    static constexpr qsizetype kMaxReservedTiles = 200000;

private:
    // Events skipped since the last log line: one counted line says them.
    struct Skipped
    {
        int notEvents = 0;   // logs that are not the list's event
        int failedReads = 0; // checks whose read failed
        QString firstError;
    };
    // One list's tiles and its load: the subscription, the replay (worked on
    // off the UI thread, one step at a time, in order), the work waiting for
    // the next step, and the check batches out. A load starts a new generation; work of an
    // older one is dropped.
    struct ListState
    {
        nft_lists::ListKind kind = nft_lists::ListKind::Owned;
        nft_lists::TileMap tiles;
        std::shared_ptr<eth::LogSubscription> subscription;
        quint64 generation = 0;
        std::shared_ptr<nft_lists::Replay> replay;
        QList<nft_lists::Replay::Work> work;
        bool stepping = false;  // a step runs
        bool replayIdle = true; // after the last step: no check queued or out
        int batchesRunning = 0; // check batches whose reads are out
        Skipped skipped;
        bool reloadWanted = false; // asked for while its checks ran
        bool historyRead = false;  // this load's history was handed over in full
        bool historyEnded = false; // this load's history was handed over in full, or failed
        bool readFailed = false;   // this load's history, or a read of its checks, failed for good
        bool failedShown = false;  // the last load that settled had readFailed: its tab says so
        bool settledOnce = false;  // a load settled since the screen opened
    };
    ListState &state(nft_lists::ListKind kind);
    const ListState &state(nft_lists::ListKind kind) const;
    // Loads now unless the list's checks still run; then right after them.
    void requestReload(nft_lists::ListKind kind);
    bool checksPending(const ListState &list) const;
    QCoro::Task<void> reload(nft_lists::ListKind kind);
    void onLogs(nft_lists::ListKind kind, quint64 generation, const QList<QJsonObject> &logs);
    void onHistoryEnd(nft_lists::ListKind kind, quint64 generation, bool complete);
    // A read of the list's stream failed (its history, or the live part: what
    // came since the history is not known): the tab says so.
    void onStreamError(nft_lists::ListKind kind, quint64 generation, const QString &error);
    // The for-sale list is known once its history was read in full and checked.
    void noteForSellKnown();
    // Once a load has settled (its history ended and checked), its tab shows
    // whether it read all of its list.
    void noteSettled(ListState &list);
    // Queues work for the list's next step; the steps run one after the other.
    void addWork(ListState &list, nft_lists::Replay::Work work);
    // Runs the list's steps on the work pool, each on all the work waiting;
    // after each, applies its changes to the tiles (a redraw when any), sends
    // the check batches it gave and starts a reload asked for meanwhile.
    QCoro::Task<void> runSteps(nft_lists::ListKind kind);
    // A check batch's reads (each step one JSON-RPC batch, its answers worked
    // out on the work pool), then its settling step.
    QCoro::Task<void> runChecks(nft_lists::ListKind kind, quint64 generation, QList<nft_lists::EventFlow::Check> checks);
    void countSkipped(ListState &list, int notEvents, int failedReads = 0, const QString &firstError = {});
    // The skipped events' flood has been quiet for a second: its line is
    // written, unless a load that counted some still checks its events.
    void skippedQuiet();
    void writeSkipped();
    void loadDetail();
    void detailChanged();
    QCoro::Task<void> loadMetadata(quint64 selection, QString uri);
    void onPendingChanged(const QJsonValue &value);
    // The wallet's held mint from the stored list (it holds Mint's form),
    // each held one followed until the chain settles it (its receipt, or its
    // nonce taken).
    void followHeldMints(const QJsonValue &stored);
    QCoro::Task<void> followHeldMint(MintPendingTrx entry);
    // A followed approval of the node token for a mint is on its way.
    bool isMintApprovalHeld() const;
    // The wait of this opening's mint goes once its stored entry holds Mint
    // no more (the chain ended it).
    void endMintWaitUnlessHeld(const QJsonValue &stored);
    // A screen of the mint's chain tracks the stored list: its tracker tells
    // the mint's end.
    static bool aScreenTells(const MintPendingTrx &entry);
    // The held forms of the selected token's actions and of Mint take the
    // selection, wallet and chain now; the screen is drawn again.
    void refreshHeld();
    void watchBalances();
    // A new wait in place for the price strip's reads; the one before goes.
    QPointer<flows::ReadWait> newPriceWait();
    // Keeps a quote; a failed one is asked again in a while (quoteRetry).
    void applyMintQuote(std::optional<Big> quote);
    QCoro::Task<void> retryMintQuote();

    NftTimings m_timings;
    Wallet m_wallet;
    Chain m_chain;
    QPointer<QWidget> m_context;
    std::optional<eth::JsonRpcClient> m_client;
    std::optional<NftDaoService> m_nftDaoService;
    std::optional<NftMarketPlaceService> m_nftMarketPlaceService;
    std::optional<SwapService> m_swapService;
    QTimer *m_priceReloadTimer = nullptr;
    std::optional<Big> m_mintPrice;
    std::optional<qint64> m_nftStock;
    quint64 m_priceGeneration = 0;
    QPointer<flows::ReadWait> m_priceWait; // the chain id at first, then each pass of price and stock
    ListState m_owned{.kind = nft_lists::ListKind::Owned};
    ListState m_sell{.kind = nft_lists::ListKind::ForSell};
    ListState m_store{.kind = nft_lists::ListKind::Store};
    bool m_forSellKnown = false;
    QTimer m_skippedTimer;
    QElapsedTimer m_skippedSince;
    WatchHandle<std::optional<Balance>> m_coinBalanceSubscription;
    WatchHandle<std::optional<Balance>> m_nodeTokenBalanceSubscription;
    Big m_coinBalance = Big::zero();
    Big m_nodeTokenBalance = Big::zero();
    QString m_pendingMintHash;
    QList<MintPendingTrx> m_pendingMints; // those of this screen's chain
    bool m_trackerBusy = false;
    QPointer<QObject> m_trackerWait;       // owns the tracker's receipt wait
    QString m_heldMint;                    // the wallet's mint that left, until the chain settles it
    QSet<QString> m_heldFollows;           // the held mints this controller follows
    QPointer<flows::WriteWait> m_mintWait; // this opening's mint, from its sending to the chain's end
    QString m_mintWaitHash;                // its hash, once answered
    flows::HeldForm *m_heldTrade;          // the selected token's actions
    flows::HeldForm *m_heldMintForm;       // Mint, by the held mint or the node token's approval for a mint
    KeyValueStore::Subscription m_pendingListener;
    bool m_isDetailOpen = false;
    int m_nftTab0 = 0;
    QTimer *m_refreshTimer = nullptr;
    QString m_nftId;
    QString m_nftImage;
    QString m_nftUri;
    int m_nftTab = 0;
    QString m_listingId;
    std::optional<Listings> m_selectedListing;
    NftMintState m_mint;
    QPointer<ui::OverlayEntry> m_mintDialog;
    QTimer m_quoteRetry;
    quint64 m_selection = 0; // each selection's loads carry it; older answers are dropped
    quint64 m_detailRevision = 0;
    bool m_hasMetadata = false;
    std::optional<nft_detail::Metadata> m_nftMetadata;
    QList<nft_detail::TrxItem> m_nftTransfers;
    QString m_sellPrice = QStringLiteral("0");
    bool m_isSellPriceValid = false;
    QString m_receiverAddress;
    QString m_receiverError;
    QString m_receiverWarning;
    bool m_isReceiverValid = false;
};

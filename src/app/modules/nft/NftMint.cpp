// Minting on NftController: the mint dialog's state (NftMintState), the reads
// before it opens and before a payment switch (the price, the BRVN quote, the
// fee, the BRVN allowance) under a wait in words that the user may leave and
// that ends within the bound (flows::ReadWait; a price, fee or allowance not
// read is told and never shown as 0: the dialog does not open, the payment
// stays), the BRVN quote (a failed one leaves the price unknown and is asked
// again while the dialog is open), the payment switch, the node token's approval awaited to
// its receipt (followed for the run, kMintKind: Mint holds meanwhile), and
// the mint itself on the signed-write steps. The mint's own hash goes to the
// pending mints (NftPendingTrx.cpp) before it is sent, held until the chain
// ends it (answered or not), and they tell its outcome. Both are sent under
// a wait in words (flows::WriteWait) the user may leave; the mint's lasts
// until its hold ends.
#include <QScopeGuard>

#include <variant>

#include "app/flows/FollowedWrites.h"
#include "app/flows/ReadWait.h"
#include "app/flows/SignedWriteFlow.h"
#include "app/flows/WriteWait.h"
#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftLogTag.h"
#include "app/modules/nft/NftMintDialog.h"
#include "app/modules/nft/NftMintRules.h"
#include "core/common/Async.h"
#include "core/common/Log.h"
#include "core/eth/Units.h"
#include "core/settings/InstallSettings.h"
#include "core/storage/Storage.h"
#include "core/utils/Web3Utils.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"

namespace {

void closeOverlay(QPointer<ui::OverlayEntry> layer)
{
    if (layer)
        layer->close();
}

// The NFT contract's reads (a copy of `service`) whose calls end by `by`.
NftDaoService mintReadsUntil(const NftDaoService &service, eth::Deadline by)
{
    return NftDaoService(service.client().until(by), service.chainId());
}

// The BRVN that must go in for `priceUnits` of wrapped coin, as the dialog
// shows it; none when the quote fails (never a price of 0). Its calls end by
// `by` when given.
QCoro::Task<std::optional<Big>> mintQuote(SwapService swap, BigInt priceUnits, std::optional<eth::Deadline> by)
{
    const SwapService router = by ? SwapService(swap.client().until(*by), swap.chainId()) : swap;
    const InstallSettings &settings = InstallSettings::instance();
    const std::optional<BigInt> units = co_await router.quoteInUnits(
        eth::formatUnits(priceUnits, 18), settings.nodeTokenContract(), settings.wrappedCoinContract());
    // A quote of 0 is no price either.
    if (!units || *units <= 0)
        co_return std::nullopt;
    co_return nft_mint_rules::shownQuote(*units);
}

flows::ReadLabel mintPriceLabel()
{
    return {QStringLiteral("Reading the mint price."), QStringLiteral("The mint price")};
}

flows::ReadLabel mintQuoteLabel()
{
    return {QStringLiteral("Reading the BRVN price."), QStringLiteral("The BRVN price")};
}

// Runs after the PIN, right before signing: the contract draws the router's
// quote of its price as the mint is mined, so that quote is read again and a
// mint that would now draw more BRVN than was confirmed sends nothing.
QCoro::Task<QString> mintWithNodeToken(NftDaoService service, SwapService swap, BigInt confirmed, QString key,
                                       BigInt chainId, eth::BroadcastHooks hooks)
{
    const std::variant<BigInt, QString> read = co_await service.mintPriceUnits();
    const BigInt *price = std::get_if<BigInt>(&read);
    std::optional<BigInt> now;
    if (price) {
        const InstallSettings &settings = InstallSettings::instance();
        now = co_await swap.quoteInUnits(eth::formatUnits(*price, 18), settings.nodeTokenContract(),
                                         settings.wrappedCoinContract());
    }
    if (!now || *now <= 0)
        co_return QStringLiteral("The BRVN price could not be read again; nothing was sent.");
    if (*now > confirmed)
        co_return QStringLiteral("The mint price is now %1 BRVN, not the %2 BRVN shown; nothing was sent.")
            .arg(nft_mint_rules::quoteText(*now), nft_mint_rules::quoteText(confirmed));
    co_return co_await service.mintNFTByBRVN(std::move(key), std::move(chainId), std::move(hooks));
}

} // namespace

flows::WriteLabel NftController::mintLabel()
{
    return flows::WriteLabel{kMintKind, QStringLiteral("Mint")};
}

QString NftController::heldNoteFor(const QString &hash)
{
    return flows::heldNote(flows::HeldWrite{mintLabel(), QString(), QString(), hash.toLower()});
}

bool NftController::isMintApprovalHeld() const
{
    const QStringList chains{m_chain.chainId};
    return flows::FollowedWrites::instance().heldBy(kMintKind, m_wallet.walletAddress, chains).has_value();
}

ui::OverlayEntry *NftController::mintDialog() const
{
    return m_mintDialog && m_mintDialog->isOpen() ? m_mintDialog.data() : nullptr;
}

QCoro::Task<void> NftController::onMintBS()
{
    auto alive = guard();
    if (!m_nftDaoService || mintDialog() || !m_context || isMintHeld())
        co_return;
    const NftDaoService service = *m_nftDaoService;
    m_mint.reset();
    const quint64 generation = m_mint.generation;
    QPointer<flows::ReadWait> wait = new flows::ReadWait(this, m_context);
    const auto dropWait = qScopeGuard([wait] { delete wait.data(); }); // however it ends
    // The price the dialog shows is the contract's, in units, so that what
    // is paid is what was shown.
    flows::ReadLabel priceLabel = mintPriceLabel();
    flows::Read<BigInt> readPrice = [service](eth::Deadline by) {
        return flows::valueOf(mintReadsUntil(service, by).mintPriceUnits());
    };
    const std::optional<BigInt> price = co_await flows::readUnder<BigInt>(wait, priceLabel, readPrice);
    if (!alive || !price || generation != m_mint.generation)
        co_return;
    m_mint.mintPriceUnits = *price;
    // A quote that fails is no stop: the dialog shows no BRVN price and asks again.
    if (m_swapService) {
        flows::ReadLabel quoteLabel = mintQuoteLabel();
        flows::Read<std::optional<Big>> readQuote = [swap = *m_swapService, units = *price](eth::Deadline by) {
            return mintQuote(swap, units, by);
        };
        const std::optional<std::optional<Big>> quote = co_await flows::readUnder<std::optional<Big>>(wait, quoteLabel,
                                                                                                      readQuote);
        if (!alive || !quote || generation != m_mint.generation)
            co_return;
        applyMintQuote(*quote);
    } else {
        applyMintQuote(std::nullopt);
    }
    flows::ReadLabel feeLabel = flows::feeLabel();
    flows::Read<Big> readFee = [service, address = m_wallet.walletAddress](eth::Deadline by) {
        return flows::valueOf(mintReadsUntil(service, by).mintGasFee(address));
    };
    const std::optional<Big> fee = co_await flows::readUnder<Big>(wait, feeLabel, readFee);
    if (!alive || !fee || generation != m_mint.generation)
        co_return;
    delete wait.data();
    m_mint.mintFee = *fee;
    const nft_mint_rules::Affordability a = nft_mint_rules::byCoin(
        m_coinBalance, nft_mint_rules::coins(m_mint.mintPriceUnits), m_mint.mintFee);
    m_mint.canMint = a.canMint;
    m_mint.mintWarning = a.warning;

    ui::OverlayHost *host = m_context ? ui::OverlayHost::of(m_context) : nullptr;
    if (!host) {
        m_mint.reset();
        co_return;
    }
    m_mintDialog = host->push(new NftMintDialog(this), ui::OverlayOptions::dialog(true, true, true));
    // However it closes, the dialog's state starts over.
    if (!m_mintDialog) {
        m_mint.reset();
        co_return;
    }
    connect(m_mintDialog.data(), &ui::OverlayEntry::closed, this, [this] {
        m_quoteRetry.stop();
        m_mint.reset();
        update();
    });
    update();
}

QCoro::Task<std::optional<Big>> NftController::getSwapRate()
{
    auto alive = guard();
    if (!m_swapService)
        co_return std::nullopt;
    const std::optional<Big> quote = co_await mintQuote(*m_swapService, m_mint.mintPriceUnits, std::nullopt);
    if (!alive)
        co_return std::nullopt;
    co_return quote;
}

void NftController::applyMintQuote(std::optional<Big> quote)
{
    m_mint.mintBRVNAmount = std::move(quote);
    if (m_mint.mintBRVNAmount) {
        m_quoteRetry.stop();
    } else {
        Log::write(kNftLogTag + QStringLiteral("Mint Quote Error == the BRVN quote failed; asked again"));
        if (!m_quoteRetry.isActive())
            m_quoteRetry.start(m_timings.quoteRetry);
    }
}

QCoro::Task<void> NftController::retryMintQuote()
{
    auto alive = guard();
    const quint64 generation = m_mint.generation;
    if (!mintDialog() || m_mint.mintBRVNAmount)
        co_return;
    const std::optional<Big> quote = co_await getSwapRate();
    if (!alive || generation != m_mint.generation || !mintDialog())
        co_return;
    applyMintQuote(quote);
    if (!m_mint.isMintByBRV) {
        const nft_mint_rules::Affordability a = nft_mint_rules::byNodeToken(m_coinBalance, m_nodeTokenBalance,
                                                                            m_mint.mintFee, quote);
        m_mint.canMint = a.canMint;
        m_mint.mintWarning = a.warning;
    }
    update();
}

QCoro::Task<void> NftController::onChangeMintBy(bool byBRV)
{
    auto alive = guard();
    if (!m_nftDaoService)
        co_return;
    const NftDaoService service = *m_nftDaoService;
    const quint64 generation = m_mint.generation;
    const bool before = m_mint.isMintByBRV;
    m_mint.isMintByBRV = byBRV;
    update();
    QPointer<flows::ReadWait> wait = new flows::ReadWait(this, m_context);
    const auto dropWait = qScopeGuard([wait] { delete wait.data(); }); // however it ends
    // A fee or quote not read (told) or a wait left keeps the payment as it was.
    const auto keepPayment = [this, alive, generation, before] {
        if (!alive || generation != m_mint.generation)
            return;
        m_mint.isMintByBRV = before;
        update();
    };
    flows::ReadLabel feeLabel = flows::feeLabel();
    flows::Read<Big> readFee = [service, address = m_wallet.walletAddress](eth::Deadline by) {
        return flows::valueOf(mintReadsUntil(service, by).mintGasFee(address));
    };
    const std::optional<Big> fee = co_await flows::readUnder<Big>(wait, feeLabel, readFee);
    if (!alive || generation != m_mint.generation)
        co_return;
    if (!fee) {
        keepPayment();
        co_return;
    }
    nft_mint_rules::Affordability a;
    if (byBRV) {
        a = nft_mint_rules::byCoin(m_coinBalance, nft_mint_rules::coins(m_mint.mintPriceUnits), *fee);
    } else {
        std::optional<Big> quote;
        if (m_swapService) {
            flows::ReadLabel quoteLabel = mintQuoteLabel();
            flows::Read<std::optional<Big>> readQuote = [swap = *m_swapService, units = m_mint.mintPriceUnits](
                                                            eth::Deadline by) { return mintQuote(swap, units, by); };
            const std::optional<std::optional<Big>> read = co_await flows::readUnder<std::optional<Big>>(wait, quoteLabel,
                                                                                                         readQuote);
            if (!alive || generation != m_mint.generation)
                co_return;
            if (!read) {
                keepPayment();
                co_return;
            }
            quote = *read;
        }
        applyMintQuote(quote);
        a = nft_mint_rules::byNodeToken(m_coinBalance, m_nodeTokenBalance, *fee, quote);
    }
    m_mint.mintFee = *fee;
    m_mint.canMint = a.canMint;
    m_mint.mintWarning = a.warning;
    update();
}

QCoro::Task<void> NftController::getApprovalForMint(std::optional<Big> amount)
{
    auto alive = guard();
    // An approval on its way is waited for, never asked again.
    if (!m_nftDaoService || isMintApprovalHeld())
        co_return;
    const NftDaoService service = *m_nftDaoService;
    const quint64 generation = m_mint.generation;
    // An allowance not read asks for no approval: the payment stays (told).
    QPointer<flows::ReadWait> reading = new flows::ReadWait(this, m_context);
    flows::ReadLabel allowanceLabel = flows::allowanceLabel(QStringLiteral("BRVN"));
    flows::Read<BigInt> read = [service, owner = m_wallet.walletAddress](eth::Deadline by) {
        return flows::valueOf(mintReadsUntil(service, by).checkTokenApproveAmount(owner));
    };
    const std::optional<BigInt> allowance = co_await flows::readUnder<BigInt>(reading, allowanceLabel, read);
    if (!alive)
        co_return;
    delete reading.data();
    if (!allowance || generation != m_mint.generation)
        co_return;
    const BigInt allowed = *allowance;
    if (!nft_mint_rules::needsApproval(allowed, amount)) {
        co_await onChangeMintBy(false);
        co_return;
    }

    // The PIN sheet goes over the dialog; the wait follows it.
    const bool authorised = co_await flows::confirmWithPin({}, m_context);
    if (!alive || !authorised || generation != m_mint.generation || isMintApprovalHeld())
        co_return;
    const flows::WriteLabel label{kMintKind, QStringLiteral("Approval")};
    QPointer<flows::WriteWait> wait = new flows::WriteWait(QStringLiteral("approval"), this);
    wait->sending();
    flows::Write write = [service](QString key, BigInt chainId) { return service.approveTokenAmount(key, chainId); };
    const flows::WriteAnswer answer = co_await flows::sendFollowed(label, m_wallet, m_chain, std::move(write), m_context,
                                                                   this);
    if (!alive)
        co_return;
    Log::write(kNftLogTag + QStringLiteral("Mint Approval Hash = ") + answer.result);
    if (!isTransactionHash(answer.result)) {
        delete wait.data();
        BrevaneToast::showError(m_context, answer.result);
        co_return;
    }
    // The mint draws what the approval allows: it waits for the receipt.
    if (wait)
        wait->sent(answer.result, !answer.unconfirmed.isEmpty());
    const eth::ReceiptEnd end = co_await checkMintTrx(answer.result);
    if (!alive)
        co_return;
    const bool left = !wait || wait->isLeft();
    delete wait.data();
    // A wait the user left changes the dialog's payment no more: the
    // approval's end is told, and BRVN is chosen again from then on.
    if (left) {
        flows::tellWriteEnd(label, answer.result, end.outcome, m_context);
        co_return;
    }
    if (end.outcome == eth::ReceiptOutcome::Success) {
        if (generation == m_mint.generation)
            co_await onChangeMintBy(false);
    } else if (end.outcome == eth::ReceiptOutcome::Failed) {
        BrevaneToast::showError(m_context, QStringLiteral("Approval Transaction Failed"));
    } else {
        BrevaneToast::show(m_context, flows::stillPendingText(answer.result));
    }
}

QCoro::Task<void> NftController::mintNow()
{
    auto alive = guard();
    if (!mintDialog() || !m_mint.canMint || m_mint.askingPin)
        co_return;
    // What is minted is what the dialog showed when "Mint Now" was pressed.
    const bool byBRV = m_mint.isMintByBRV;
    if (!byBRV && !m_mint.mintBRVNAmount)
        co_return;
    // BRV: the price in units; BRVN: the quote shown, in units.
    const BigInt shown = byBRV ? m_mint.mintPriceUnits : eth::parseEther(m_mint.mintBRVNAmount->toStringAsFixed(18));
    const quint64 generation = m_mint.generation;
    m_mint.askingPin = true;
    const bool authorised = co_await flows::confirmWithPin({}, m_context);
    if (!alive)
        co_return;
    if (generation != m_mint.generation)
        co_return;
    m_mint.askingPin = false;
    if (!authorised)
        co_return;
    closeOverlay(m_mintDialog);
    co_await onMint(byBRV, shown);
}

QCoro::Task<void> NftController::onMint(bool byBRV, BigInt shownAmount)
{
    auto alive = guard();
    if (!m_nftDaoService)
        co_return;
    if (!byBRV && !m_swapService)
        co_return;
    const NftDaoService service = *m_nftDaoService;
    const std::optional<SwapService> swap = m_swapService;
    QPointer<QWidget> context = m_context;
    // Goes with the controller (its dialog too); holds Mint from now on.
    QPointer<flows::WriteWait> wait = new flows::WriteWait(QStringLiteral("mint"), this);
    m_mintWait = wait;
    m_mintWaitHash.clear();
    wait->sending();
    update();
    // The pending mints get the transaction's own hash, chain and signed
    // bytes before it leaves (on disk), held until the chain ends it: a mint
    // answered or not, or that outlives the screen or the run, is followed
    // (and sent again while no node knows it) and holds Mint; a refused one
    // never left and is dropped again.
    eth::BroadcastHooks hooks;
    hooks.beforeSend = [](eth::SignedTransaction tx) {
        return NftController::addPendingTrx(
            MintPendingTrx{tx.hash, 0, 0, tx.from.toHex(), QString::fromStdString(tx.nonce.str()), true,
                           QString::fromStdString(tx.chainId.str()), tx.rawText(), QString()});
    };
    hooks.refused = [self = QPointer<NftController>(this)](const eth::SignedTransaction &tx, const QString &) {
        if (self)
            self->dropRefusedMint(tx.hash);
        else
            async::startDetached(NftController::removeSolvedTrx(tx.hash), kNftLogTag + QStringLiteral("Pending"));
    };
    flows::Write write = [service, swap, byBRV, shownAmount, hooks](QString key, BigInt chainId) {
        return byBRV ? service.mintNFTByBRV(key, chainId, shownAmount, hooks)
                     : mintWithNodeToken(service, *swap, shownAmount, key, chainId, hooks);
    };
    const flows::WriteAnswer answer = co_await flows::signAndWrite(m_wallet, m_chain, std::move(write), context);
    const bool sent = isTransactionHash(answer.result);
    if (!sent)
        BrevaneToast::showError(context, answer.result);
    if (!alive)
        co_return;
    Log::write(kNftLogTag + QStringLiteral("Mint Hash = ") + answer.result);
    updateNftData();
    if (!sent || !wait) {
        delete wait.data();
        update();
        co_return;
    }
    // Sent is not minted, answered or not: its stored entry stays held, no
    // other mint is offered, and the wait says so until the chain ends it
    // ("Mint Success" comes with the receipt, from the tracker).
    m_mintWaitHash = answer.result.toLower();
    wait->sent(answer.result, !answer.unconfirmed.isEmpty());
    if (storageIsOpen())
        endMintWaitUnlessHeld(storage().read(nft_pending::kKey)); // ended already (mined before its answer)
}

void NftController::endMintWaitUnlessHeld(const QJsonValue &stored)
{
    if (!m_mintWait || m_mintWaitHash.isEmpty())
        return;
    for (const MintPendingTrx &entry : nft_pending::heldBy(stored, m_wallet.walletAddress, m_chain.chainId))
        if (entry.trxHash.compare(m_mintWaitHash, Qt::CaseInsensitive) == 0)
            return;
    delete m_mintWait.data();
    m_mintWaitHash.clear();
    update();
}

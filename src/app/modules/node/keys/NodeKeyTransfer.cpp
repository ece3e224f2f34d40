// The "Send" step: the missing coins sent from a local wallet to the node
// wallet through the signed-write steps and followed to their receipt, in
// words from the first broadcast on (the dialog may be left meanwhile); the
// wallet chooser. The reads a Send and a wallet choice wait for (the node
// wallet's balance, the chosen wallet's) wait in words, may be left and end
// within the bound (flows::ReadWait); a balance not read is told and never
// taken as 0: nothing is sent, the chosen wallet is not taken.
#include <QTimer>

#include <exception>

#include "app/flows/HeldCancel.h"
#include "app/flows/ReadWait.h"
#include "app/flows/SignedWriteFlow.h"
#include "app/flows/WriteWait.h"
#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/keys/NodeKeys.h"
#include "app/modules/node/keys/PendingTopUps.h"
#include "app/modules/node/keys/WalletChooser.h"
#include "app/modules/node/wallets/NodeWalletRules.h"
#include "core/common/Async.h"
#include "core/common/DecimalText.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/utils/Web3Utils.h"
#include "core/wallet/WalletUtil.h"
#include "store/DBController.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/stepper/StepperA.h"
#include "ui/toast/BrevaneToast.h"

QCoro::Task<void> NodeKeys::onTransfer(Flow flow)
{
    auto alive = m_node->guard();
    const int f = int(flow);
    const quint64 generation = m_generation[f];
    State &s = m_state[f];
    if (s.transferStatus != 0 || s.sending || s.pinAsked || !s.payWalletSufficient || s.nodeWalletFunded || !s.amounts
        || !s.payWallet || !m_node->chain())
        co_return;
    // Coins go only to an address; nothing else is offered to be paid.
    const std::optional<QString> to = node_wallets::addressOf(nodeWallet().value_or(QVariantMap()));
    if (!to) {
        BrevaneToast::showError(context(), node_keys::kNoNodeAddress);
        co_return;
    }
    // A top-up on its way to this node wallet is waited for, never paid again.
    if (followPendingTopUp(flow))
        co_return;
    // What the step shows as Send is tapped is what the PIN confirms: the
    // 10 s re-pricing may replace the amounts meanwhile, these stay.
    const node_keys::Amounts confirmed = *s.amounts;
    const Wallet payer = *s.payWallet;
    // From the tap until the transfer is sent (or nothing is) Send stays
    // off, whatever the re-pricing finds meanwhile.
    s.sending = true;
    s.pinAsked = true;
    update();
    const bool authorised = co_await flows::confirmWithPin({}, context());
    if (!alive)
        co_return;
    if (!isCurrent(flow, generation))
        co_return;
    s.pinAsked = false;
    if (!authorised || s.transferStatus != 0) {
        s.sending = false;
        update();
        co_return;
    }
    // A price that moved (or could not be read) while the PIN was asked
    // sends nothing: the step shows the new amounts for another Send.
    if (!node_keys::sameConfirmed(s.amounts, confirmed) || !s.payWallet
        || s.payWallet->walletAddress != payer.walletAddress) {
        stopTransfer(flow, !s.planPrice ? node_keys::kPriceUnread
                           : !s.amounts ? node_keys::kNodeBalanceUnread
                                        : node_keys::kPriceMoved);
        co_return;
    }
    s.payWalletSufficient = false;
    update();
    // The top-up is sized on the chain's balance of the address paid now, not
    // on the listed one (which reads "0" when its last read failed).
    QPointer<flows::ReadWait> reading = new flows::ReadWait(this, context());
    flows::ReadLabel label{QStringLiteral("Reading the node wallet's balance."),
                           QStringLiteral("The node wallet's balance")};
    flows::Read<BigInt> read = [address = *to, rpcUrl = m_node->chain()->primaryRPCUrl](eth::Deadline by) {
        return WalletUtil::getCoinBalanceUnits(address, rpcUrl, by);
    };
    const std::optional<BigInt> held = co_await flows::readUnder<BigInt>(reading, label, read);
    if (!alive)
        co_return;
    delete reading.data();
    if (!isCurrent(flow, generation))
        co_return;
    if (!held) {
        stopTransfer(flow, {}); // told, or the wait was left: nothing is sent
        co_return;
    }
    s.nodeBalanceRead = held;
    const BigInt topUp = node_keys::topUp(confirmed.required, *held);
    // Funded meanwhile (another top-up, or a transfer of the user's own): nothing is sent.
    if (topUp == BigInt(0)) {
        s.sending = false;
        onSendNext(flow);
        co_return;
    }
    // Never more than the amount confirmed: the node wallet holds less than
    // listed, and the step shows the amount it misses for another Send.
    if (topUp > confirmed.transfer) {
        stopTransfer(flow, node_keys::kNodeBalanceMoved);
        co_return;
    }
    co_await transferCoin(flow, generation, payer, *to, topUp);
}

void NodeKeys::stopTransfer(Flow flow, const QString &message)
{
    if (!message.isEmpty())
        BrevaneToast::showError(context(), message);
    State &s = m_state[int(flow)];
    s.sending = false;
    if (s.transferStatus == 0 && !s.onSecondStep)
        onTransferInit(flow);
    update();
}

QCoro::Task<std::optional<BigInt>> NodeKeys::nodeBalanceOnChain(QString address)
{
    auto alive = m_node->guard();
    if (!m_node->chain())
        co_return std::nullopt;
    std::optional<QString> balance;
    try {
        balance = co_await WalletUtil::getCoinBalance(address, m_node->chain()->primaryRPCUrl);
    } catch (const std::exception &error) {
        Log::write(kNodeLogTag + QStringLiteral("node wallet balance Error = ") + errorText(error));
    }
    if (!alive || !balance)
        co_return std::nullopt;
    co_return node_keys::unitsOf(*balance);
}

QCoro::Task<void> NodeKeys::transferCoin(Flow flow, quint64 generation, Wallet payer, QString to, BigInt amount)
{
    auto alive = m_node->guard();
    State &s = m_state[int(flow)];
    s.nodeWalletFunded = false;
    s.payWalletSufficient = false;
    s.transferStatus = 1;
    s.sending = false;
    s.pendingNote = flows::WriteWait::sendingNote(node_keys::kPaymentName);
    update();
    const Chain chain = *m_node->chain();
    const QString from = payer.walletAddress;
    const QString text = node_keys::text18(amount);
    const QString rpcUrl = chain.primaryRPCUrl;
    // Remembered before it leaves, with its signed bytes, a screen closed
    // meanwhile and a restart included: it may be mined whatever its answer
    // says, and is sent again while no node knows it.
    eth::BroadcastHooks hooks;
    hooks.beforeSend = [to, rpcUrl](eth::SignedTransaction tx) {
        return node_keys::PendingTopUps::remember(to,
                                                  {tx.hash, rpcUrl, tx.from.toHex(), QString::fromStdString(tx.nonce.str()),
                                                   tx.rawText(), QString::fromStdString(tx.chainId.str()), QString()});
    };
    hooks.refused = [](const eth::SignedTransaction &tx, const QString &) { node_keys::PendingTopUps::forget(tx.hash); };
    flows::Write write = [from, to, text, rpcUrl, hooks](QString key, BigInt chainId) {
        return WalletUtil::transferCoin(from, to, key, text, rpcUrl, chainId, hooks);
    };
    const flows::WriteAnswer answer = co_await flows::signAndWrite(payer, chain, std::move(write), context());
    const QString hash = answer.result;
    if (!alive)
        co_return;
    if (!isTransactionHash(hash)) {
        if (isCurrent(flow, generation)) {
            s.transferStatus = 0;
            s.pendingNote.clear();
            update();
        }
        BrevaneToast::showError(context(), hash);
        if (isCurrent(flow, generation))
            co_await updateBalance(flow);
        co_return;
    }
    node_keys::PendingTopUp topUp{hash, rpcUrl, from, QString(), QString(), chain.chainId, QString()};
    if (const std::optional<node_keys::PendingTopUp> remembered = node_keys::PendingTopUps::of(to);
        remembered && remembered->hash == hash.toLower()) {
        topUp = *remembered;
        // Followed for the run, its end told wherever the user is.
        node_keys::PendingTopUps::follow(topUp, plainCount(chain.chainId).value_or(BigInt(0)));
    }
    if (isCurrent(flow, generation)) {
        s.waitingFor = hash;
        s.pendingNote = answer.unconfirmed.isEmpty() ? node_keys::waitingText(hash) : node_keys::followedText(hash);
        watchTopUp(flow, hash);
        update();
    }
    co_await awaitTopUp(flow, generation, to, topUp);
}

bool NodeKeys::followPendingTopUp(Flow flow)
{
    const std::optional<QString> to = node_wallets::addressOf(nodeWallet().value_or(QVariantMap()));
    const std::optional<node_keys::PendingTopUp> pending = to ? node_keys::PendingTopUps::of(*to) : std::nullopt;
    if (!pending)
        return false;
    State &s = m_state[int(flow)];
    if (s.transferStatus != 0)
        return true; // followed already
    s.transferStatus = 1;
    s.nodeWalletFunded = false;
    s.payWalletSufficient = false;
    s.waitingFor = pending->hash;
    s.pendingNote = node_keys::waitingText(pending->hash);
    watchTopUp(flow, pending->hash);
    update();
    async::startDetached(awaitTopUp(flow, m_generation[int(flow)], *to, *pending),
                         kNodeLogTag + QStringLiteral("pending top-up"));
    return true;
}

bool NodeKeys::canCancelTopUp(Flow flow) const
{
    const QString &hash = m_state[int(flow)].waitingFor;
    return !hash.isEmpty() && flows::cancelOffered(hash);
}

QCoro::Task<void> NodeKeys::cancelTopUp(Flow flow)
{
    auto alive = m_node->guard();
    const std::optional<QString> to = node_wallets::addressOf(nodeWallet().value_or(QVariantMap()));
    const std::optional<node_keys::PendingTopUp> topUp = to ? node_keys::PendingTopUps::of(*to) : std::nullopt;
    if (!canCancelTopUp(flow) || !topUp || topUp->hash != m_state[int(flow)].waitingFor.toLower() || !m_node->chain()
        || !m_node->dbController())
        co_return;
    const Chain chain = *m_node->chain();
    // The wallet that paid it signs the cancel, whichever is selected now.
    QList<Wallet> wallets;
    try {
        wallets = co_await m_node->dbController()->getAllWallets();
    } catch (const std::exception &e) {
        Log::write(kNodeLogTag + QStringLiteral("cancel top-up Error = ") + errorText(e));
    }
    if (!alive)
        co_return;
    for (const Wallet &wallet : std::as_const(wallets))
        if (wallet.walletAddress.compare(topUp->from, Qt::CaseInsensitive) == 0) {
            // Its entry notes the cancel before it leaves: no later start
            // sends the top-up again.
            const QString hash = topUp->hash;
            flows::HeldCancel held{
                hash,
                wallet,
                chain,
                topUp->signedBytes,
                [hash](QString cancel) { return node_keys::PendingTopUps::rememberCancel(hash, std::move(cancel)); },
                [hash](QString cancel) { node_keys::PendingTopUps::forgetCancel(hash, cancel); }};
            co_await flows::cancelHeld(std::move(held), context(), this);
            co_return;
        }
    BrevaneToast::showError(context(), QStringLiteral("Cancel Error: the wallet that paid it is not here any more"));
}

namespace {
// The end of a top-up paid on the chain row `paidOn`: settled by the chain,
// or (without the nonce it was signed with, which a top-up remembered before
// its broadcast always has) by the shared poller's wait alone, whose give-up
// settles nothing.
QCoro::Task<eth::FollowEnd> topUpEnd(node_keys::PendingTopUp topUp, BigInt paidOn, QObject *owner)
{
    if (plainCount(topUp.nonce))
        co_return co_await flows::followRemembered(node_keys::pending_top_ups::followed(topUp, paidOn));
    const eth::ReceiptEnd end = co_await flows::awaitReceipt(topUp.rpcUrl, topUp.hash, owner);
    switch (end.outcome) {
    case eth::ReceiptOutcome::Success:
        co_return eth::FollowEnd{eth::SentEnd::Success, topUp.hash};
    case eth::ReceiptOutcome::Failed:
        co_return eth::FollowEnd{eth::SentEnd::Failed, topUp.hash};
    case eth::ReceiptOutcome::StillPending:
    case eth::ReceiptOutcome::Stopped:
        break;
    }
    co_return eth::FollowEnd{};
}
} // namespace

QCoro::Task<void> NodeKeys::awaitTopUp(Flow flow, quint64 generation, QString to, node_keys::PendingTopUp topUp)
{
    auto alive = m_node->guard();
    const BigInt paidOn = m_node->chain() ? plainCount(m_node->chain()->chainId).value_or(BigInt(0)) : BigInt(0);
    const eth::FollowEnd followed = co_await topUpEnd(topUp, paidOn, this);
    const eth::SentEnd end = followed.end; // only the chain ends it (or none can be asked)
    // Settled either way: the node wallet waits for it no more, whichever
    // opening (or none) is there to tell.
    node_keys::PendingTopUps::settle(topUp.hash, end);
    // A dialog closed meanwhile is not moved, nor is one opened since.
    if (!alive || !isCurrent(flow, generation) || end == eth::SentEnd::Stopped)
        co_return;
    State &s = m_state[int(flow)];
    // Told here: its follow tells it no more.
    if (node_keys::PendingTopUps::isFollowed(topUp.hash))
        toldTopUps().insert(topUp.hash.toLower());
    s.waitingFor.clear();
    s.pendingNote.clear();
    s.pendingWord.clear();
    delete m_waiting[int(flow)].data();
    const bool heldFirst = s.heldFirst;
    switch (end) {
    case eth::SentEnd::Success:
        BrevaneToast::show(context(), QStringLiteral("BRV Send Successful"));
        if (!heldFirst)
            moveOnLater(flow, generation);
        break;
    case eth::SentEnd::Failed:
        s.transferStatus = 0;
        update();
        BrevaneToast::showError(context(), QStringLiteral("BRV Send Unsuccessful"));
        break;
    case eth::SentEnd::NonceTaken:
        s.transferStatus = 0;
        update();
        BrevaneToast::showError(context(), node_keys::replacedText(topUp.hash));
        break;
    case eth::SentEnd::Unfollowable:
        // Dropped as a damaged entry is: Send is offered again.
        s.transferStatus = 0;
        update();
        break;
    case eth::SentEnd::Stopped:
        break;
    }
    // Shown before any plan was chosen: once told, the entry goes on.
    if (heldFirst) {
        if (m_keyDialog[int(flow)])
            m_keyDialog[int(flow)]->close();
        co_await checkReferByCode();
        co_return;
    }
    co_await updateBalance(flow);
}

void NodeKeys::watchTopUp(Flow flow, const QString &hash)
{
    const int f = int(flow);
    delete m_waiting[f].data();
    auto *wait = new flows::FollowedWait(hash, this);
    m_waiting[f] = wait;
    m_state[f].pendingWord = wait->word();
    connect(wait, &flows::FollowedWait::changed, this, [this, f, wait] {
        m_state[f].pendingWord = wait->word();
        update();
    });
}

void NodeKeys::moveOnLater(Flow flow, quint64 generation)
{
    QTimer::singleShot(m_sentDelay, this, [this, flow, generation] {
        if (m_node->isClosed() || !isCurrent(flow, generation))
            return;
        m_state[int(flow)].transferStatus = 2;
        update();
        onSendNext(flow);
    });
}

void NodeKeys::onSendNext(Flow flow)
{
    const int f = int(flow);
    if (!m_keyDialog[f] || m_state[f].onSecondStep)
        return;
    // The renew dialog fetched its captcha as its transfer state was refreshed.
    if (flow == Flow::Buy)
        async::startDetached(m_node->getCaptcha(), kNodeLogTag + QStringLiteral("captcha"));
    const quint64 generation = m_generation[f];
    ui::StepperAController().next([this, flow, generation](int step) {
        if (step < 0 || !isCurrent(flow, generation))
            return;
        m_state[int(flow)].onSecondStep = true;
        update();
    });
}

// ---- wallet chooser ----

QCoro::Task<void> NodeKeys::selectWallet(Flow flow)
{
    auto alive = m_node->guard();
    const int f = int(flow);
    const quint64 generation = m_generation[f];
    // Not while a Send runs: the wallet it confirmed is the one that pays.
    const auto busy = [this, f] {
        const State &s = m_state[f];
        return s.transferStatus != 0 || s.sending || s.pinAsked || m_chooser[f];
    };
    if (busy() || !m_node->dbController())
        co_return;
    const QList<Wallet> rows = co_await m_node->dbController()->getAllWallets();
    if (!alive || !isCurrent(flow, generation) || busy())
        co_return;
    State &s = m_state[f];
    s.walletRows = rows;
    s.walletSelection.clear();
    for (const Wallet &row : rows)
        s.walletSelection.append(s.payWallet && row.walletAddress == s.payWallet->walletAddress);
    m_chooser[f] = m_node->openDialog(new WalletChooser(m_node, flow));
    update();
}

void NodeKeys::markWallet(Flow flow, int row)
{
    State &s = m_state[int(flow)];
    if (row < 0 || row >= s.walletSelection.size())
        return;
    for (bool &mark : s.walletSelection)
        mark = false;
    s.walletSelection[row] = true;
    update();
}

QCoro::Task<void> NodeKeys::confirmWallet(Flow flow)
{
    auto alive = m_node->guard();
    const int f = int(flow);
    State &s = m_state[f];
    const int row = int(s.walletSelection.indexOf(true));
    if (row < 0 || row >= s.walletRows.size())
        co_return; // nothing marked: the chooser stays
    if (s.transferStatus != 0 || s.sending || s.pinAsked)
        co_return; // a Send runs with the wallet it confirmed
    const Wallet chosen = s.walletRows.at(row);
    if (!m_node->chain())
        co_return;
    const quint64 generation = m_generation[f];
    // The wallet pays from the balance read now: one not read is not taken
    // (told, or the wait was left) and the chooser stays.
    QPointer<flows::ReadWait> reading = new flows::ReadWait(this, context());
    flows::ReadLabel label{QStringLiteral("Reading the balance of the chosen wallet."),
                           QStringLiteral("The chosen wallet's balance")};
    flows::Read<BigInt> read = [address = chosen.walletAddress, rpcUrl = m_node->chain()->primaryRPCUrl](eth::Deadline by) {
        return WalletUtil::getCoinBalanceUnits(address, rpcUrl, by);
    };
    const std::optional<BigInt> balance = co_await flows::readUnder<BigInt>(reading, label, read);
    if (!alive)
        co_return;
    delete reading.data();
    if (!balance || !isCurrent(flow, generation))
        co_return;
    State &now = m_state[f];
    if (now.transferStatus != 0 || now.sending || now.pinAsked)
        co_return; // a Send started meanwhile pays with the wallet it confirmed
    now.payWallet = chosen;
    now.payWalletBalance = balance;
    if (now.transferStatus == 0 && !now.onSecondStep)
        onTransferInit(flow);
    update();
    if (m_chooser[f])
        m_chooser[f]->close();
    async::startDetached(getNodePrice(flow), kNodeLogTag + QStringLiteral("key price"));
}

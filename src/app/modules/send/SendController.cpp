/*
 * Carries a send from the choice of asset and recipient to the outcome of the transaction. Stored
 * balances from the database serve first; an exact balance read from the chain then takes over the
 * amount check and MAX. Recipient and balance have a generation counter each: a coroutine notes
 * it, and drops its answer when the count has moved on. confirmationBS gives the signed write to a
 * flow with callbacks, and a send of uncertain outcome is followed through its row and its receipt
 * until endFollowed or leaveWaiting ends the wait.
 */
#include "app/modules/send/SendController.h"

#include <QScopeGuard>
#include <QUrl>
#include <QVariantMap>

#include <stdexcept>

#include "app/flows/ReadWait.h"
#include "app/flows/SignedWriteFlow.h"
#include "app/flows/WriteWait.h"
#include "app/routing/Navigator.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/decimal/NumberText.h"
#include "core/eth/ChainQueries.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/TxSender.h"
#include "core/eth/Units.h"
#include "core/utils/CUtil.h"
#include "core/utils/Web3Utils.h"
#include "core/wallet/Token.h"
#include "core/wallet/WalletUtil.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"

namespace {

// Counts the digits after the point: 1.25 gives 2, while 5 and a bare trailing point as in 5. give
// 0.
int fractionDigits(const QString &amount)
{
    const qsizetype point = amount.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(amount.size() - point - 1);
}

// Type and id together identify an asset. The balance is left out, so a copy with an older balance
// still matches.
bool sameAsset(const AssetsModel &a, AssetType type, const QString &id)
{
    return a.assetType == type && a.id == id;
}

} // namespace

SendController::SendController() = default;

void SendController::onInit()
{
    // The route's arguments reach a controller with its init step.
    const QVariantMap map = arguments().toMap();
    // A missing wallet or chain gives a default-built value. A missing asset leaves
    // m_selectedAsset empty instead, and getAmountBS picks one later.
    m_wallet = map.value(QStringLiteral("wallet")).value<Wallet>();
    m_chain = map.value(QStringLiteral("chain")).value<Chain>();
    if (map.contains(QStringLiteral("asset")))
        m_selectedAsset = map.value(QStringLiteral("asset")).value<AssetsModel>();
    async::startDetached(getAssetsList(), QStringLiteral("Send Assets"));
    CustomController::onInit();
}

void SendController::onClose()
{
    // The callbacks of both subscriptions hold a plain this, so they are dropped before the base
    // class closes the controller.
    m_balanceSubscription.reset();
    stopFollowedWait();
    CustomController::onClose();
}

QString SendController::balanceText() const
{
    // The chain's exact units come before the stored text. 1500000 units with 6 decimals stand for
    // 1.5.
    if (const ExactBalance *exact = exactForSelected())
        return eth::formatUnits(exact->units, exact->decimals);
    if (m_selectedAsset && !m_selectedAsset->balance.isEmpty())
        return m_selectedAsset->balance;
    return QStringLiteral("0");
}

// ---- assets and balances ----

QCoro::Task<void> SendController::getAssetsList()
{
    // The guard tells after a co_await whether the controller is still there. No member may be
    // touched after a suspension before it was checked.
    auto alive = guard();
    m_assets.clear();
    if (!dbController())
        co_return;
    QList<AssetsModel> assets;
    // A failed read is logged and leaves the local list empty; the method still goes on to publish
    // it and to watch the balances.
    try {
        assets = co_await dbController()->getAssetsByChain(m_chain);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Send Assets Error == ") + errorText(e));
    }
    if (!alive)
        co_return;
    m_assets = assets;
    update();
    // The old subscription goes first, so a second call does not leave two watchers. Watching
    // starts after m_assets is filled because onBalances only writes into assets that are already
    // listed.
    m_balanceSubscription.reset();
    m_balanceSubscription = dbController()->getBalanceByChain(
        m_chain, [this](const WatchEvent<QList<GetWalletBalanceByChinIdResult>> &event) {
            if (event.value)
                onBalances(*event.value);
        });
}

void SendController::onBalances(const QList<GetWalletBalanceByChinIdResult> &rows)
{
    const QString walletId = QString::number(m_wallet.id);
    for (const GetWalletBalanceByChinIdResult &row : rows) {
        if (row.walletId != walletId)
            continue;
        // A row without a type counts as 0, the coin. The coin's row goes to the first normal
        // asset whatever its id, while a token's row needs the matching id.
        const bool coin = row.assetType.value_or(0) == 0;
        for (AssetsModel &asset : m_assets) {
            if (coin ? asset.assetType == AssetType::normal
                     : asset.assetType == AssetType::token && asset.id == row.assetId) {
                asset.balance = row.walletBalance;
                break;
            }
        }
    }
    // m_selectedAsset is a separate copy, so the new balance is carried into it as well. The
    // comparison has to come before the assignment, or a change would not be seen.
    bool selectedChanged = false;
    if (m_selectedAsset) {
        for (const AssetsModel &asset : m_assets) {
            if (sameAsset(asset, m_selectedAsset->assetType, m_selectedAsset->id)) {
                selectedChanged = asset.balance != m_selectedAsset->balance;
                m_selectedAsset->balance = asset.balance;
                break;
            }
        }
    }
    update();
    // A new stored balance means the chain's changed: read it exactly again.
    if (selectedChanged && m_exact)
        async::startDetached(readExactBalance(), QStringLiteral("Send Balance"));
}

QCoro::Task<void> SendController::readExactBalance()
{
    auto alive = guard();
    if (!m_selectedAsset)
        co_return;
    // Copied, because another asset can be chosen while the read is suspended.
    const AssetsModel asset = *m_selectedAsset;
    // Taking a new number makes earlier reads stale. If one asset is read under 4 and the next
    // under 5, the first answer finds 5 and is dropped, even if it arrives last.
    const quint64 generation = ++m_balanceGeneration;
    // An exact balance of another asset goes at once. One of the same asset stays in use until the
    // new one arrives, so the check does not fall back to the stored text in between.
    if (m_exact && !sameAsset(asset, m_exact->type, m_exact->id))
        m_exact.reset();
    // Bounded as every read: a node's gate never holds it for minutes.
    const eth::Deadline by = std::chrono::steady_clock::now() + eth::TxSender::waitBound();
    std::optional<ExactBalance> read;
    try {
        read = co_await readExact(asset, m_wallet.walletAddress, m_chain.primaryRPCUrl, tokenDecimals(asset), by);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Send Balance Error == ") + errorText(e));
    }
    if (!alive || generation != m_balanceGeneration)
        co_return; // another asset was chosen meanwhile
    // A failed read keeps the exact balance held before, if there is one. The amount is judged
    // again in both cases.
    if (read)
        m_exact = *read;
    onEnterAmount();
}

// Works from its arguments alone and takes them by value: they must last while the coroutine is
// suspended, and onMax calls it from a lambda that does not hold the controller. A coin is counted
// with 18 decimals; a token's decimals come back with its units.
QCoro::Task<SendController::ExactBalance> SendController::readExact(AssetsModel asset, QString holder, QString rpcUrl,
                                                                    std::optional<int> decimals, eth::Deadline by)
{
    if (asset.assetType == AssetType::normal)
        co_return ExactBalance{asset.assetType, asset.id, co_await WalletUtil::getCoinBalanceUnits(holder, rpcUrl, by), 18};
    const web3_wallet_backend::Token::Units read = co_await web3_wallet_backend::Token::getTokenBalanceUnits(
        asset.contractAddress, holder, rpcUrl, by, decimals);
    co_return ExactBalance{asset.assetType, asset.id, read.units, read.decimals};
}

const SendController::ExactBalance *SendController::exactForSelected() const
{
    // Null when nothing was read, nothing is chosen, or the balance read is for another asset. The
    // pointer leads into m_exact, so it must not be kept over a co_await or a reset.
    if (!m_exact || !m_selectedAsset || !sameAsset(*m_selectedAsset, m_exact->type, m_exact->id))
        return nullptr;
    return &*m_exact;
}

std::optional<int> SendController::tokenDecimals(const AssetsModel &asset) const
{
    // Hands on the decimals from an earlier exact read of the same token. Without a value the
    // token calls are given no decimals to rely on.
    if (asset.assetType == AssetType::token && m_exact && sameAsset(asset, m_exact->type, m_exact->id))
        return m_exact->decimals;
    return std::nullopt;
}

// ---- the recipient ----

void SendController::onAddressChange(const QString &text)
{
    m_addressText = text;
    if (text.isEmpty() || text == QLatin1String(" ")) {
        // Raising the count makes a lookup still running drop its answer; otherwise its warning
        // would appear over an emptied field.
        ++m_lookupGeneration;
        m_addressWarning.clear();
        m_addressError.clear();
        m_isAddressValid = false;
        update();
        return;
    }
    checkRecipient(text);
}

QCoro::Task<void> SendController::onPaste()
{
    auto alive = guard();
    const QString text = co_await ui::CUtil::pasteValue();
    if (!alive)
        co_return;
    m_addressText = text;
    checkRecipient(text);
}

void SendController::checkRecipient(const QString &text)
{
    ++m_lookupGeneration; // a lookup still running is for an older text
    const QString r = text.trimmed();
    // Text that is no address is an error. The wallet's own address is only worded as a warning
    // but is not valid either; it is compared in lower case because the same hex address can be
    // written with different capitals.
    if (!addressIsValid(r)) {
        m_addressError = kInvalidAddress;
        m_addressWarning.clear();
        m_isAddressValid = false;
    } else if (r.toLower() == m_wallet.walletAddress.toLower()) {
        m_addressWarning = kOwnAddressWarning;
        m_addressError.clear();
        m_isAddressValid = false;
    } else {
        m_addressWarning.clear();
        m_addressError.clear();
        m_isAddressValid = true;
        // contractCheck notes the lookup count when it starts, so the count has to be raised
        // before this call.
        async::startDetached(contractCheck(), QStringLiteral("Contract Check"));
    }
    update();
}

QCoro::Task<void> SendController::contractCheck()
{
    auto alive = guard();
    const quint64 generation = m_lookupGeneration;
    const QString r = recipient();
    const QString rpcUrl = m_chain.primaryRPCUrl;
    // The warning line carries the running note during the lookup. The answer replaces or clears
    // it; an outdated lookup leaves it alone, since a newer text has set it by then.
    m_addressWarning = kLookupRunning;
    web3_wallet_backend::TokenDetail detail;
    try {
        detail = co_await web3_wallet_backend::Token::getTokenDetail(r, rpcUrl);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Contract Check Error == ") + errorText(e));
    }
    if (!alive || generation != m_lookupGeneration)
        co_return; // the field changed meanwhile: this answer is not about it
    // A recipient that answers as a token gets a warning, while m_isAddressValid stays true: the
    // warning does not refuse the address.
    if (detail.isValid) {
        m_addressWarning = kContractWarning;
        m_addressError.clear();
    } else {
        m_addressWarning.clear();
    }
    update();
}

// ---- the amount dialog ----

void SendController::getAmountBS(std::optional<AssetsModel> am, bool sbe, QString tv)
{
    // An asset chosen earlier wins over the one passed in. Without either, the first of the list
    // is taken.
    if (!m_selectedAsset) {
        if (am)
            m_selectedAsset = am;
        else if (!m_assets.isEmpty())
            m_selectedAsset = m_assets.first();
    }
    if (!m_selectedAsset)
        return; // nothing to send yet
    // The chosen asset can be a copy that came with the route, so its balance is brought up to the
    // list's before the dialog shows it.
    for (const AssetsModel &asset : m_assets) {
        if (sameAsset(asset, m_selectedAsset->assetType, m_selectedAsset->id)) {
            m_selectedAsset->balance = asset.balance;
            break;
        }
    }
    // Amount and verdict are set before the signal, so that a dialog opened by it finds them in
    // its first redraw. The sbe passed in holds only until readExactBalance has the amount judged
    // again.
    m_tv = tv;
    m_sbe = sbe;
    emit amountDialogRequested();
    update();
    async::startDetached(readExactBalance(), QStringLiteral("Send Balance"));
}

void SendController::chooseAsset(const AssetsModel &asset)
{
    // The typed amount was meant for another asset, so it starts again at 0. The new read raises
    // the balance count, which also ends a MAX still reading for the former asset.
    m_selectedAsset = asset;
    m_tv = QStringLiteral("0");
    m_sbe = false;
    update();
    async::startDetached(readExactBalance(), QStringLiteral("Send Balance"));
}

void SendController::setTv(QString tv)
{
    // The text is shown first and judged after it; onEnterAmount sends a second update with the
    // verdict.
    m_tv = std::move(tv);
    update();
    onEnterAmount();
}

void SendController::onKeyTap(const QString &digit)
{
    // A lone 0 is replaced, not extended: 0 and then 5 gives 5, not 05. After a point the text is
    // no longer a lone 0, so 0. and then 5 gives 0.5.
    if (m_tv == QLatin1String("0")) {
        setTv(digit == QLatin1String("0") ? QStringLiteral("0") : digit);
        return;
    }
    // With a point in the text a digit is taken while at most three follow it: 1.234 becomes
    // 1.2345, and 1.2345 stays as it is.
    if (!m_tv.contains(QLatin1Char('.')) || fractionDigits(m_tv) <= 3)
        setTv(m_tv + digit);
    else
        setTv(m_tv); // a fifth decimal is not taken
}

void SendController::leftButtonFunc()
{
    // A second point is ignored. From 0 the text becomes 0. and the next digit is appended.
    setTv(m_tv.contains(QLatin1Char('.')) ? m_tv : m_tv + QLatin1Char('.'));
}

void SendController::rightButtonFunc()
{
    // The text never becomes empty: 12 becomes 1, and 1 becomes 0.
    setTv(m_tv.size() < 2 ? QStringLiteral("0") : m_tv.chopped(1));
}

void SendController::onEnterAmount()
{
    if (const ExactBalance *exact = exactForSelected()) {
        // Exact, in the asset's smallest unit: an amount finer than the
        // asset's decimals cannot be sent.
        m_sbe = false;
        // The verdict was set to false above, so too many decimals, a text that parseUnits throws
        // on, and zero all leave it false. With 6 decimals 1.5 becomes 1500000 units, and whole
        // numbers are compared: an amount equal to the balance passes without rounding.
        if (fractionDigits(m_tv) <= exact->decimals) {
            try {
                const BigInt units = eth::parseUnits(m_tv, exact->decimals);
                m_sbe = units > 0 && units <= exact->units;
            } catch (const std::exception &) {
            }
        }
    } else {
        // Until the chain answered: the stored balance.
        const double a = CUtil::parseDouble(m_tv);
        const double b = CUtil::parseDouble(m_selectedAsset ? m_selectedAsset->balance : QString());
        // Doubles can be off in the last digits, so this verdict is provisional. readExactBalance
        // comes back here when its read is done.
        m_sbe = a > 0 && a <= b;
    }
    update();
}

QCoro::Task<void> SendController::onMax()
{
    auto alive = guard();
    if (!m_selectedAsset)
        co_return;
    // What MAX reads (the exact balance when none is held yet, and the
    // coin's fee) waits in words, is left at will and ends within its bound
    // whatever a node's gate says; what was not read fills in no amount.
    QPointer<flows::ReadWait> wait = new flows::ReadWait(this, m_sendContext);
    const auto dropWait = qScopeGuard([wait] { delete wait.data(); }); // however it ends
    // The count is only noted, not raised. A newly chosen asset or a fresh readExactBalance raises
    // it, and MAX then stops without filling in an amount.
    const quint64 generation = m_balanceGeneration;
    if (!exactForSelected()) {
        const AssetsModel asset = *m_selectedAsset;
        flows::ReadLabel balanceLabel{QStringLiteral("Reading your %1 balance.").arg(asset.ticker),
                                      QStringLiteral("Your %1 balance").arg(asset.ticker)};
        // The lambda holds copies of what it reads with, so it does not depend on the controller
        // or on a later choice.
        flows::Read<ExactBalance> readBalance = [asset, holder = m_wallet.walletAddress, rpcUrl = m_chain.primaryRPCUrl,
                                                 decimals = tokenDecimals(asset)](eth::Deadline by) {
            return readExact(asset, holder, rpcUrl, decimals, by);
        };
        const std::optional<ExactBalance> read = co_await flows::readUnder<ExactBalance>(wait, balanceLabel, readBalance);
        if (!alive || generation != m_balanceGeneration || !read)
            co_return; // told, left, or another asset was chosen meanwhile
        m_exact = *read;
    }
    // m_exact is set on both ways here. It is copied because it can be reset or replaced while the
    // fee is read.
    const ExactBalance held = *m_exact;
    BigInt spendable = held.units;
    if (held.type == AssetType::normal) {
        // The coin pays its own fee: leave the fee of sending the whole
        // balance. Without it there is no safe maximum.
        flows::ReadLabel label = flows::feeLabel();
        flows::Read<BigInt> read = [from = m_wallet.walletAddress, to = recipient(),
                                    amount = eth::formatUnits(held.units, held.decimals),
                                    rpcUrl = m_chain.primaryRPCUrl](eth::Deadline by) {
            return WalletUtil::getCoinEstGasFeeUnits(from, to, amount, rpcUrl, by);
        };
        const std::optional<BigInt> fee = co_await flows::readUnder<BigInt>(wait, label, read);
        if (!alive || generation != m_balanceGeneration || !fee)
            co_return;
        spendable -= *fee;
    }
    // A coin balance of 1000 units with a fee of 30 fills in 970; a fee as large as the balance
    // fills in 0, which onEnterAmount refuses. Tokens skip the fee, as it is paid in the coin. The
    // result does not pass onKeyTap, so it can have more than four decimals.
    setTv(spendable > 0 ? withoutTrailingZeros(eth::formatUnits(spendable, held.decimals)) : QStringLiteral("0"));
}

// ---- the send ----

QCoro::Task<double> SendController::getGasFee(QString amount, eth::Deadline deadline)
{
    // Without an asset there is no fee to tell. Throwing keeps that apart from a fee of 0.
    if (!m_selectedAsset)
        throw std::runtime_error("no asset is chosen");
    const AssetsModel asset = *m_selectedAsset;
    const QString from = m_wallet.walletAddress;
    const QString to = recipient();
    const QString rpcUrl = m_chain.primaryRPCUrl;
    const std::optional<int> decimals = tokenDecimals(asset);
    if (asset.assetType == AssetType::normal)
        co_return co_await WalletUtil::getCoinEstGasFee(from, to, amount, rpcUrl, deadline);
    co_return co_await web3_wallet_backend::Token::getTokenEstGasFee(asset.contractAddress, from, to, amount, rpcUrl,
                                                                     decimals, deadline);
}

QCoro::Task<void> SendController::confirmationBS(AssetsModel asset, QString amount, bool sbe, QString from, QString to,
                                                 std::optional<double> nFee)
{
    auto alive = guard();
    // Kept for onEnd, which starts the same send again from it. A fee not yet known stands as 0
    // until the confirmation callback below writes the real one.
    m_attempt = Attempt{asset, amount, sbe, from, to, nFee.value_or(0)};
    const QString rpcUrl = m_chain.primaryRPCUrl;
    const bool isCoin = asset.assetType == AssetType::normal;

    flows::SignedWrite write;
    write.owner = this;
    write.context = m_sendContext;
    write.wallet = m_wallet;
    write.chain = m_chain;
    write.estimateFee = [this, amount](eth::Deadline deadline) { return getGasFee(amount, deadline); };
    // Empty on a first attempt. A retry passes the fee of the attempt before it.
    write.knownFee = nFee;
    // Runs once the fee is known. It stores the fee in m_attempt, which was filled above, so that
    // a retry carries it, and then opens the confirmation with it.
    write.confirmation = [this, asset, amount, from, to, isCoin](double fee, std::function<void()> confirm) {
        m_gasFee = fee;
        m_attempt->fee = fee;
        update();
        return sendConfirmationBS(m_sendContext, amount, doubleText(fee), from, std::move(confirm), m_chain.chainTicker, to,
                                  asset.ticker, isCoin);
    };
    write.onAuthorised = [this] {
        // In words, and a wait the user may leave: the send goes on (its row
        // is stored before it leaves, and followed) whatever a node's gate says.
        m_trxStatus = TrXStatus::Waiting;
        m_sending = true;
        m_canPop = false;
        update();
        emit waitingOverlayRequested();
    };
    // The text names what this send has to wait for. While it is not empty, waitingNote shows the
    // turn note in place of the sending note.
    write.onTurnWait = [self = QPointer<SendController>(this)](const QString &before) {
        if (!self)
            return;
        self->m_turnBefore = before;
        self->update();
    };
    if (isCoin) {
        // The write holds copies and not the controller, so it does not need the screen once it is
        // under way. The key and the hooks are handed in when it runs.
        write.recordedWrite = [from = m_wallet.walletAddress, to, amount, rpcUrl](QString key, BigInt chainId,
                                                                                  eth::BroadcastHooks hooks) {
            return WalletUtil::transferCoin(from, to, key, amount, rpcUrl, chainId, std::move(hooks));
        };
    } else {
        write.recordedWrite = [contract = asset.contractAddress, to, amount, rpcUrl,
                               decimals = tokenDecimals(asset)](QString key, BigInt chainId, eth::BroadcastHooks hooks) {
            return web3_wallet_backend::Token::transferToken(contract, to, amount, key, rpcUrl, chainId, decimals,
                                                             std::move(hooks));
        };
    }
    write.sentToast = kSentToast;
    write.errorToast = flows::ToastKind::Plain;
    write.onResult = [this](const flows::WriteAnswer &answer) {
        m_sending = false;
        m_turnBefore.clear();
        // Only a result in the form of a transaction hash counts as sent; any other answer ends as
        // Cancel.
        const bool sent = isTransactionHash(answer.result);
        // A followed send shows no success before its receipt: the overlay
        // keeps waiting and says it is followed.
        m_followedNote = sent && !answer.unconfirmed.isEmpty() ? followedNoteFor(answer.result) : QString();
        // No hash gives Cancel. A hash with nothing unconfirmed gives Confirm, and a hash with an
        // unconfirmed text stays Waiting and is followed.
        m_trxStatus = !sent ? TrXStatus::Cancel : m_followedNote.isEmpty() ? TrXStatus::Confirm : TrXStatus::Waiting;
        m_homeAfterOutcome = false;
        if (!m_followedNote.isEmpty())
            startFollowedWait(answer.result);
        update();
    };
    write.onReceipt = [this](eth::ReceiptOutcome outcome) { onFollowedReceipt(outcome); };
    // The second value marks a token, so it is false for the coin.
    write.record = flows::TrxRecord{asset.id, !isCoin, m_wallet.walletAddress, to, amount};

    const flows::WriteOutcome outcome = co_await flows::runSignedWrite(std::move(write));
    if (!alive)
        co_return;
    if (outcome.end == flows::WriteOutcome::End::Declined) {
        // The confirmation was closed: back to the amount, as it was typed.
        getAmountBS(asset, sbe, amount);
    }
}

void SendController::onEnd(TrXStatus status)
{
    m_canPop = !m_canPop;
    update();
    // Cancel has two ways out: with m_homeAfterOutcome set it leads home like a success, otherwise
    // the overlay closes and the confirmation opens again.
    if (status == TrXStatus::Confirm || (status == TrXStatus::Cancel && m_homeAfterOutcome)) {
        leaveToHome();
    } else if (status == TrXStatus::Cancel) {
        emit waitingOverlayCloseRequested();
        if (m_attempt) {
            // Copied out because confirmationBS writes m_attempt anew when it starts. The fee goes
            // along as the known one.
            const Attempt a = *m_attempt;
            async::startDetached(confirmationBS(a.asset, a.amount, a.sbe, a.from, a.to, a.fee),
                                 QStringLiteral("Send Retry"));
        }
    }
}

void SendController::leaveToHome()
{
    // The overlay is asked to close while the controller is still open. Callers make this method
    // their last step, since going back closes the controller.
    emit waitingOverlayCloseRequested();
    if (Navigator *navigator = Navigator::instance())
        navigator->back(); // closes this controller
}

QString SendController::followedNoteFor(const QString &hash)
{
    return QStringLiteral("The transaction %1 may have been sent and is followed: its outcome is shown once it is mined.")
        .arg(web3_wallet_backend::Utils::shortForm(hash, 8));
}

QString SendController::replacedNoteFor(const QString &hash)
{
    return QStringLiteral("The transaction %1 was not mined: another transaction took its place.")
        .arg(web3_wallet_backend::Utils::shortForm(hash, 8));
}

QString SendController::sendingNote()
{
    return flows::WriteWait::sendingNote(QStringLiteral("transaction"));
}

QString SendController::waitingNote() const
{
    // While the send is on its way this is the sending or the turn note. Afterwards it is the
    // followed note, which is empty when nothing is followed.
    if (!m_sending || m_trxStatus != TrXStatus::Waiting)
        return m_followedNote;
    return m_turnBefore.isEmpty() ? sendingNote() : flows::WriteWait::turnNote(QStringLiteral("transaction"), m_turnBefore);
}

QString SendController::followedWord() const
{
    return m_followedWait && canLeaveWaiting() ? m_followedWait->word() : QString();
}

void SendController::startFollowedWait(const QString &hash)
{
    // Ends an earlier follow first, so there is one wait and one row subscription at a time.
    stopFollowedWait();
    m_followedHash = hash.toLower();
    // Held while the overlay waits: the follow reads at the poller's pace.
    m_followedWait = new flows::FollowedWait(hash, this);
    connect(m_followedWait, &flows::FollowedWait::changed, this, [this] { update(); });
    // The row ends the wait however it was settled: this send's own receipt
    // wait, a follow of its nonce that took it over, or a later start's.
    if (dbController())
        m_followedRow = dbController()->trxStatusStream(hash, [this](const WatchEvent<std::optional<qint64>> &event) {
            if (event.value)
                onFollowedRow(*event.value);
        });
}

void SendController::stopFollowedWait()
{
    // The row goes first, so that it does not report while the wait is being deleted. The seen
    // mark is cleared for the next follow. m_followedHash is kept, and the wait's guarded pointer
    // turns null, so a second call does no harm.
    m_followedRow.reset();
    m_followedRowSeen = false;
    delete m_followedWait.data();
}

void SendController::onFollowedRow(std::optional<qint64> status)
{
    if (!canLeaveWaiting())
        return;
    // A missing row has two meanings. Before the row was seen once it is simply waited for; after
    // that it was removed, which ends the follow.
    if (!status) {
        // Stored before it was sent: a row that went was settled as never sent.
        if (m_followedRowSeen)
            endFollowed(FollowedEnd::FailedOnChain);
        return;
    }
    m_followedRowSeen = true;
    switch (Status(*status)) {
    case Status::Pending:
        return;
    case Status::Confirm:
        endFollowed(FollowedEnd::Mined);
        return;
    case Status::Cancel: // one of its own replacements was mined
        endFollowed(FollowedEnd::Replaced);
        return;
    case Status::Failed:
        // Mined and failed, or its nonce taken: its receipt tells.
        async::startDetached(settleFailedRow(m_followedHash), QStringLiteral("Send Followed"));
        return;
    }
}

QCoro::Task<void> SendController::settleFailedRow(QString hash)
{
    auto alive = guard();
    eth::ReceiptStatus receipt = eth::ReceiptStatus::Failed; // a read that fails: the row's word
    try {
        receipt = co_await eth::receiptStatus(eth::JsonRpcClient(QUrl(m_chain.primaryRPCUrl)), hash);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Send Followed Error == ") + errorText(e));
    }
    // The follow may have moved to another send during the read. The hash tells whether this
    // answer is still about the one being followed.
    if (!alive || hash != m_followedHash)
        co_return;
    // A failed row whose transaction has no receipt was not mined itself, so another took its
    // place. With a receipt, or when the read threw and the preset Failed stands, it counts as
    // failed on the chain.
    endFollowed(receipt == eth::ReceiptStatus::Pending ? FollowedEnd::Replaced : FollowedEnd::FailedOnChain);
}

void SendController::endFollowed(FollowedEnd end)
{
    // The row and the receipt can both report the same end. The first one settles it, and the
    // second must not change the status again.
    if (!canLeaveWaiting())
        return; // ended already, or left
    // Copied for the toast below, before the follow is taken down.
    const QString hash = m_followedHash;
    m_followedNote.clear();
    stopFollowedWait();
    switch (end) {
    case FollowedEnd::Mined:
        m_trxStatus = TrXStatus::Confirm;
        break;
    case FollowedEnd::FailedOnChain:
        // Its failure, then the home screen: only a send refused at its
        // first broadcast offers the confirmation again.
        m_trxStatus = TrXStatus::Cancel;
        m_homeAfterOutcome = true;
        break;
    case FollowedEnd::Replaced:
        // This end has no status of its own on the overlay: a toast tells it and the way home
        // follows at once. The return skips the update below, as the controller may be closed by
        // then.
        BrevaneToast::show(m_sendContext, replacedNoteFor(hash));
        m_canPop = true;
        update();
        leaveToHome();
        return;
    }
    update();
}

void SendController::leaveWaiting()
{
    if (!canLeaveWaiting())
        return;
    // Its row stays followed on the home screen (a send still on its way
    // stores it before it leaves).
    m_sending = false;
    m_followedNote.clear();
    stopFollowedWait();
    // The status changes before the way home is taken. The closing overlay can lead to
    // onOverlayGone, which would leave a second time for a wait still open.
    m_trxStatus = TrXStatus::Done;
    m_canPop = true;
    update();
    leaveToHome();
}

void SendController::onFollowedReceipt(eth::ReceiptOutcome outcome)
{
    // The receipt is a second source beside the row. If the row has settled the send already,
    // there is nothing left to do.
    if (!canLeaveWaiting())
        return;
    switch (outcome) {
    case eth::ReceiptOutcome::Success:
        endFollowed(FollowedEnd::Mined);
        return;
    case eth::ReceiptOutcome::Failed:
        endFollowed(FollowedEnd::FailedOnChain);
        return;
    case eth::ReceiptOutcome::StillPending:
        // The wait gave up (its toast says so): its row is followed on, and
        // the user goes back to the home screen as after a send.
        leaveWaiting();
        return;
    case eth::ReceiptOutcome::Stopped:
        return; // another follow took it over: its row tells
    }
}

void SendController::onOverlayGone()
{
    // Closed with the back key or a tap outside while a followed send waits:
    // the way home.
    if (canLeaveWaiting()) {
        leaveWaiting();
        return;
    }
    // With no wait left to leave, closing the overlay only marks the send as done; the screen
    // stays where it is.
    m_trxStatus = TrXStatus::Done;
    update();
}

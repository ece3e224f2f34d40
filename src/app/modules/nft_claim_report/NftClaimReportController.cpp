/*
 * Loads the reward months of one NFT and runs the claim of a single month. Opening reads the
 * arguments, then the first chain row, builds the two contract services from it and reads the
 * months one by one into m_totalList, from which the selected year's rows are copied. A claim goes
 * through the signed-write flow, whose callbacks drive the wait and finally mark the row.
 * Coroutines check after their waits that the controller still exists, and m_loads lets a newer
 * load replace an older one. m_claiming guards this opening's claim, while m_hold also covers
 * claims sent earlier.
 */
#include "app/modules/nft_claim_report/NftClaimReportController.h"

#include <QVariantMap>

#include "app/flows/HeldForm.h"
#include "app/flows/SignedWriteFlow.h"
#include "app/flows/WriteWait.h"
#include "core/common/Async.h"
#include "core/eth/JsonRpcClient.h"
#include "core/nft/BrevaneDaoService.h"
#include "core/nft/NftDaoService.h"
#include "core/utils/Web3Utils.h"
#include "ui/toast/BrevaneToast.h"

using claim_report_rows::MonthRow;
using claim_report_rows::RewardLevel;

namespace {

// One clock for the whole process, shared by all controllers. An unset member falls back to the
// system's time or zone.
struct ReportClock
{
    NftClaimReportController::Clock now;
    std::optional<QTimeZone> zone;
};

ReportClock &reportClock()
{
    static ReportClock clock;
    return clock;
}

// The result is converted to the report zone because the date decides the current month: 23:30 UTC
// on 31 May is already June at UTC+2.
QDateTime reportNow()
{
    const ReportClock &c = reportClock();
    const QDateTime now = c.now ? c.now() : QDateTime::currentDateTime();
    return now.toTimeZone(c.zone.value_or(QTimeZone::systemTimeZone()));
}

QTimeZone reportZone()
{
    return reportClock().zone.value_or(QTimeZone::systemTimeZone());
}

// The two reward reads of a level; none when the level was not read.
struct RewardReads
{
    using Read = QCoro::Task<std::optional<QString>> (BrevaneDaoService::*)(QString) const;
    Read coin;
    Read brvn;
};

// Picks the pair of service methods as member pointers, so the month loop has one path for all
// levels. An unknown level gives no pair and the reads are skipped.
std::optional<RewardReads> rewardReadsOf(RewardLevel level)
{
    switch (level) {
    case RewardLevel::L1:
        return RewardReads{&BrevaneDaoService::getNftL1Reward, &BrevaneDaoService::getNftL1RewardBRVN};
    case RewardLevel::L2:
        return RewardReads{&BrevaneDaoService::getNftL2Reward, &BrevaneDaoService::getNftL2RewardBRVN};
    case RewardLevel::L3:
        return RewardReads{&BrevaneDaoService::getNftL3Reward, &BrevaneDaoService::getNftL3RewardBRVN};
    case RewardLevel::None:
        break;
    }
    return std::nullopt;
}

} // namespace

void NftClaimReportController::setClock(Clock clock, std::optional<QTimeZone> zone)
{
    reportClock() = {std::move(clock), std::move(zone)};
}

// The hold starts with an empty scope, since wallet, NFT and chain are not known until onInit and
// setInitData have run.
NftClaimReportController::NftClaimReportController() : m_hold(new flows::HeldForm(QString(), this))
{
    connect(m_hold, &flows::HeldForm::changed, this, [this] { update(); });
    // A claim that this opening did not send ended: which month it claimed
    // is read again.
    connect(m_hold, &flows::HeldForm::freed, this, [this](const QString &hash) {
        // This opening's own claim is skipped because claimEnded marks its row without a reload.
        // Hex hashes may differ in letter case, so case is ignored.
        if (hash.compare(m_claimHash, Qt::CaseInsensitive) != 0)
            async::startDetached(getNFTClaimData(), QStringLiteral("NFT Claim Report"));
    });
}

NftClaimReportController::~NftClaimReportController()
{
    closeWait();
}

QString NftClaimReportController::claimKind(const QString &nftId)
{
    return QStringLiteral("nft claim ") + nftId;
}

bool NftClaimReportController::isHeld() const
{
    return m_hold->isHeld();
}

const std::optional<flows::HeldWrite> &NftClaimReportController::held() const
{
    return m_hold->held();
}

QString NftClaimReportController::heldNotice() const
{
    return m_hold->notice();
}

void NftClaimReportController::refreshHeld()
{
    // Must run again whenever the wallet, NFT or chain changes, or the hold would look for claims
    // under the old ones.
    m_hold->setScope(claimKind(m_nftId), m_wallet.walletAddress,
                     m_chain.chainId.isEmpty() ? QStringList() : QStringList{m_chain.chainId});
    update();
}

void NftClaimReportController::onInit()
{
    CustomController::onInit();
    const QVariantMap args = arguments().toMap();
    m_wallet = args.value(QStringLiteral("wallet")).value<Wallet>();
    m_nftId = args.value(QStringLiteral("nftId")).toString();
    async::startDetached(setInitData(), QStringLiteral("NFT Claim Report"));
}

QCoro::Task<void> NftClaimReportController::setInitData()
{
    auto alive = guard();
    if (!dbController())
        co_return;
    const QList<Chain> chains = co_await dbController()->getAllChain();
    if (!alive)
        co_return;
    // Without a chain row the page stays in its loading state.
    if (chains.isEmpty())
        co_return;
    m_chain = chains.first();
    refreshHeld(); // a claim of an earlier opening may still be followed
    bool ok = false;
    const qint64 chainId = m_chain.chainId.toLongLong(&ok);
    // A chain id that is not a number stops here, before any service exists, so getNFTClaimData
    // and onClaimNFTReward would return at once.
    if (!ok)
        co_return;
    // Signs for the chain row's own id; the signing core checks the node against it.
    const eth::JsonRpcClient client{QUrl(m_chain.primaryRPCUrl)};
    m_nftDaoService = std::make_unique<NftDaoService>(client, BigInt(chainId));
    m_daoService = std::make_unique<BrevaneDaoService>(client, BigInt(chainId));
    co_await getNFTClaimData();
}

QCoro::Task<void> NftClaimReportController::getNFTClaimData()
{
    auto alive = guard();
    if (!m_nftDaoService || !m_daoService)
        co_return;
    // A later load (a claim of an earlier opening ended) replaces this one.
    const quint64 load = ++m_loads;
    m_isLoading = true;
    m_loadError.clear();
    update();

    const std::optional<QString> mintTime = co_await m_nftDaoService->nftMintTime(m_nftId);
    if (!alive || load != m_loads)
        co_return;
    const std::optional<QString> level = co_await m_nftDaoService->getNftLevel(m_nftId);
    if (!alive || load != m_loads)
        co_return;

    // Taken once, so the selected year and the list of months rest on the same day even if the
    // reads below run past midnight.
    const QDateTime now = reportNow();
    m_selectedYear = QString::number(now.date().year());
    const std::optional<QDate> minted = claim_report_rows::mintDate(mintTime, reportZone());
    if (!minted) {
        m_loadError = kMintTimeUnread;
        m_isLoading = false;
        update();
        co_return;
    }

    QList<claim_report_rows::YearRows> years;
    const RewardLevel rewardLevel = claim_report_rows::rewardLevel(level);
    const BrevaneDaoService &dao = *m_daoService;
    // The reads run in sequence: with a known level each month costs three, so 12 months make 36
    // calls. Rows gather in a local list, and a load that is dropped midway leaves m_totalList as
    // it was.
    for (const claim_report_rows::Month &m : claim_report_rows::claimMonths(*minted, now.date())) {
        const bool claimed = co_await dao.nftRewardClaims(m_nftId, m.key);
        if (!alive || load != m_loads)
            co_return;
        std::optional<QString> coin;
        std::optional<QString> brvn;
        if (const std::optional<RewardReads> reads = rewardReadsOf(rewardLevel)) {
            coin = co_await (dao.*reads->coin)(m.key);
            if (!alive || load != m_loads)
                co_return;
            brvn = co_await (dao.*reads->brvn)(m.key);
            if (!alive || load != m_loads)
                co_return;
        }
        MonthRow row;
        row.year = QString::number(m.year);
        row.monthNum = m.monthNum;
        row.month = m.month;
        row.key = m.key;
        row.rewardBRV = claim_report_rows::rewardText(coin);
        row.rewardBRVN = claim_report_rows::rewardText(brvn);
        // True means the month can still be claimed.
        row.btnStatus = !claimed;
        claim_report_rows::appendRow(years, std::move(row));
    }

    m_totalList = std::move(years);
    if (!m_totalList.isEmpty() && !m_selectedYear.isEmpty())
        m_selectedYearList = claim_report_rows::rowsOf(m_totalList, m_selectedYear);
    m_isLoading = false;
    update();
}

void NftClaimReportController::selectYear(const QString &year)
{
    m_selectedYear = year;
    // The rows are a copy, so they must be taken again after each change of m_totalList, as
    // claimEnded does.
    m_selectedYearList = claim_report_rows::rowsOf(m_totalList, year);
    update();
}

QCoro::Task<void> NftClaimReportController::onClaimNFTReward(QString key, QString year, QString month)
{
    auto alive = guard();
    if (m_claiming || !m_daoService || m_hold->isHeld())
        co_return;
    // Set before the first wait, so a second tap during the PIN sheet returns above. Each way the
    // flow can end has to clear it: declined PIN, answer without a hash, or receipt.
    m_claiming = true;

    flows::SignedWrite w;
    w.owner = this;
    w.context = m_context;
    w.wallet = m_wallet;
    w.chain = m_chain;
    w.label = flows::WriteLabel{claimKind(m_nftId), QStringLiteral("NFT reward claim")};
    // The wait appears only once the PIN is given; one left from before is removed first.
    w.onAuthorised = [this] {
        closeWait();
        m_wait = new flows::WriteWait(kClaimName, this);
        m_wait->sending();
    };
    // Holds its own copies of the service, NFT id and key, so the write does not depend on the
    // controller's members. The chain id argument is unused, as the service was built with it.
    w.write = [dao = *m_daoService, nftId = m_nftId, key](QString privateKey, BigInt) {
        return dao.claimNftMemberReward(nftId, key, std::move(privateKey));
    };
    w.sentToast = QString();
    w.errorToast = flows::ToastKind::Error;
    // A write that answered no hash ends here (its text is in the error toast).
    w.onResult = [this](const flows::WriteAnswer &answer) {
        if (isTransactionHash(answer.result)) {
            // Kept for the freed handler, which compares against it, and for the completion
            // dialog.
            m_claimHash = answer.result;
            if (m_wait)
                m_wait->sent(answer.result, !answer.unconfirmed.isEmpty());
        } else {
            closeWait();
            m_claiming = false;
        }
    };
    // Year and month are those of the claimed row, as the user may select another year before the
    // receipt comes.
    w.onReceipt = [this, year, month](eth::ReceiptOutcome outcome) { claimEnded(year, month, outcome); };
    const flows::WriteOutcome out = co_await flows::runSignedWrite(std::move(w));
    if (!alive)
        co_return;
    // The PIN was not given: nothing happened.
    if (out.end == flows::WriteOutcome::End::Declined)
        m_claiming = false;
}

// Ends a claim that got a hash. The wait and the flag are cleared first, whatever the outcome, so
// the page is no longer claiming when a dialog or toast shows.
void NftClaimReportController::claimEnded(const QString &year, const QString &month, eth::ReceiptOutcome outcome)
{
    closeWait();
    m_claiming = false;
    switch (outcome) {
    case eth::ReceiptOutcome::Success:
        claim_report_rows::markClaimed(m_totalList, year, month);
        // markClaimed changes m_totalList only, so the visible copy is taken again before the
        // redraw.
        m_selectedYearList = claim_report_rows::rowsOf(m_totalList, m_selectedYear);
        update();
        onTrxCompleteDialog(QStringLiteral("NFT Reward Claim"), m_claimHash, {.blockExplorerUrl = m_chain.blockExplorerUrl});
        break;
    case eth::ReceiptOutcome::Failed:
        BrevaneToast::showError(m_context, kClaimFailed);
        break;
    case eth::ReceiptOutcome::StillPending: // the flow has said so
    case eth::ReceiptOutcome::Stopped:
        break;
    }
}

void NftClaimReportController::closeWait()
{
    // Deleting null does nothing, and the tracked pointer clears itself, so this may be called
    // repeatedly or after the user has left the wait.
    delete m_wait.data();
}

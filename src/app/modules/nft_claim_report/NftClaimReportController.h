#pragma once
// The NFT claim report ("/nft-claim-report", arguments "wallet" and "nftId"):
// for one NFT of one wallet, the member rewards of every month from its mint
// month up to last month, grouped by year, and the claim of a month's reward
// from the reward DAO after the PIN, through the one signed-write flow.
//
// The months are read once, one read after another, when the screen opens.
// A mint time that cannot be read (or is zero) ends the load with an error
// instead of listing every month since 1970. A successful claim marks its
// row claimed without reading anything again.
//
// A claim waits under flows::WriteWait (in words from the PIN on; the user
// may leave it) and is followed for the run (flows::FollowedWrites, kind
// claimKind(nftId)): while a claim of the NFT by the wallet is followed, from
// this opening or an earlier one, no month offers "Claim" and heldNotice says
// why.
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

#include "app/base/CustomController.h"
#include "app/flows/FollowedWrites.h"
#include "app/modules/nft_claim_report/NftClaimReportRows.h"
#include "core/eth/ReceiptPoller.h"
#include "store/rows/Chain.h"
#include "store/rows/Wallet.h"

class BrevaneDaoService;
class NftDaoService;
namespace flows {
class HeldForm;
class WriteWait;
} // namespace flows

class NftClaimReportController : public CustomController
{
    Q_OBJECT
public:
    static inline const QString kMintTimeUnread = QStringLiteral("The NFT's mint time could not be read.");
    static inline const QString kClaimFailed = QStringLiteral("NFT reward claim failed");

    // "Now" and the zone the months are counted in; the machine's by default.
    // Tests fix them before the screen opens.
    using Clock = std::function<QDateTime()>;
    static void setClock(Clock clock, std::optional<QTimeZone> zone);

    NftClaimReportController();
    ~NftClaimReportController() override;

    const Wallet &wallet() const { return m_wallet; }
    const QString &nftId() const { return m_nftId; }
    const Chain &chain() const { return m_chain; }

    bool isLoading() const { return m_isLoading; }
    // Why the months could not be listed ("" when they could).
    const QString &loadError() const { return m_loadError; }
    const QList<claim_report_rows::YearRows> &totalList() const { return m_totalList; }
    const QString &selectedYear() const { return m_selectedYear; }
    const QList<claim_report_rows::MonthRow> &selectedYearList() const { return m_selectedYearList; }
    // A claim is between its PIN and its outcome.
    bool isClaiming() const { return m_claiming; }
    // The kind of the claims of `nftId` followed for the run, and their name.
    static QString claimKind(const QString &nftId);
    static inline const QString kClaimName = QStringLiteral("reward claim");
    // A claim of the NFT by the wallet is followed: no month offers "Claim".
    bool isHeld() const;
    const std::optional<flows::HeldWrite> &held() const;
    // What the page says of it, with the node's last word; "" when none.
    QString heldNotice() const;
    // The page's hold: its notice offers Cancel once the node refuses the write.
    flows::HeldForm *heldForm() const { return m_hold; }

    // The screen: PIN sheet, loading dialog and toasts.
    void setContext(QWidget *context) { m_context = context; }

    void selectYear(const QString &year);

    // The chain row, the two services, then the months.
    QCoro::Task<void> setInitData();
    QCoro::Task<void> getNFTClaimData();
    // A row's "Claim": the PIN, then the claim of the month `key` of `year`
    // (whose row is named `month`); nothing while another claim runs.
    QCoro::Task<void> onClaimNFTReward(QString key, QString year, QString month);

protected:
    void onInit() override;

private:
    void closeWait();
    // The held form takes the wallet and chain now (a claim of an earlier
    // opening may still be followed).
    void refreshHeld();
    // The receipt of the claim of `year`'s `month` (hash m_claimHash).
    void claimEnded(const QString &year, const QString &month, eth::ReceiptOutcome outcome);

    Wallet m_wallet;
    QString m_nftId;
    Chain m_chain;
    std::unique_ptr<NftDaoService> m_nftDaoService;
    std::unique_ptr<BrevaneDaoService> m_daoService;

    QList<claim_report_rows::YearRows> m_totalList;
    bool m_isLoading = true;
    QString m_loadError;
    QList<claim_report_rows::MonthRow> m_selectedYearList;
    QString m_selectedYear;

    QPointer<QWidget> m_context;
    QPointer<flows::WriteWait> m_wait;
    flows::HeldForm *m_hold; // every month's Claim
    bool m_claiming = false;
    QString m_claimHash;
    quint64 m_loads = 0; // each load of the months; an older one is dropped
};

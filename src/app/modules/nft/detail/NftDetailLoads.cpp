// The detail panel's loads of NftController: the selected NFT's metadata
// and its transfers on the own explorer. Each selection starts a new
// generation; an answer for an earlier selection is dropped. A metadata
// answer is size-capped and cut to what the panel shows on the work pool,
// so a host's huge document never reaches the UI thread.
#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftLogTag.h"

#include <QVariantMap>

#include "app/routing/AppRoutes.h"
#include "app/routing/Navigator.h"
#include "core/common/Async.h"
#include "core/common/Log.h"
#include "core/common/Registry.h"
#include "store/api/ApiService.h"
#include "store/api/AppConst.h"

void NftController::loadDetail()
{
    const quint64 selection = ++m_selection;
    m_hasMetadata = false;
    m_nftMetadata.reset();
    m_nftTransfers.clear();
    if (nft_detail::namesMetadata(m_nftUri)) {
        m_hasMetadata = true;
        async::startDetached(loadMetadata(selection, m_nftUri), kNftLogTag + QStringLiteral("Metadata"));
    }
    detailChanged();
    async::startDetached(getTrxData(), kNftLogTag + QStringLiteral("Transfers"));
}

QCoro::Task<void> NftController::loadMetadata(quint64 selection, QString uri)
{
    auto alive = guard();
    ApiService *api = Registry::find<ApiService>();
    // Only web addresses are fetched; another one stays "loading" like a
    // failed request.
    if (!api || !nft_detail::isFetchable(uri))
        co_return;
    std::optional<QJsonValue> body = co_await api->getRequest(uri, ApiService::AnswerLog::Shown,
                                                              nft_detail::kMaxMetadataBytes);
    if (!alive || selection != m_selection || !body)
        co_return;
    // The answer's last copy goes with the work, so it is freed there too.
    auto work = [answer = std::move(*body)]() mutable { return nft_detail::metadata(std::exchange(answer, {})); };
    std::optional<nft_detail::Metadata> metadata = co_await async::offThread(std::move(work));
    if (!alive || selection != m_selection)
        co_return;
    m_nftMetadata = std::move(metadata);
    detailChanged();
}

QCoro::Task<void> NftController::getTrxData()
{
    auto alive = guard();
    const quint64 selection = m_selection;
    ApiService *api = Registry::find<ApiService>();
    if (!api)
        co_return;
    const std::optional<QJsonValue> answer = co_await api->getRequest(AppConst::getNFTTransactionDetail(m_nftId));
    if (!alive || selection != m_selection)
        co_return;
    m_nftTransfers = nft_detail::transfers(answer);
    detailChanged();
}

void NftController::openRewards()
{
    if (Navigator *navigator = Navigator::instance())
        navigator->push(app_routes::nftClaimReport, QVariantMap{{QStringLiteral("wallet"), QVariant::fromValue(m_wallet)},
                                                                {QStringLiteral("nftId"), m_nftId}});
}

// The NFT screen's writes without a stored entry, followed for the run
// (flows::FollowedWrites): a token's trade holds that token's actions on the
// detail panel, and a mint's approval holds Mint, for the wallet and chain,
// whichever opening of the screen sent it.
#include "app/modules/nft/NftController.h"

namespace {

// Keeps `held` and a watch on its hash for its last word.
void hold(std::optional<flows::HeldWrite> now, std::optional<flows::HeldWrite> &held, QPointer<flows::FollowedWait> &word,
          NftController *owner)
{
    const QString before = held ? held->hash : QString();
    held = std::move(now);
    if (before == (held ? held->hash : QString()))
        return;
    delete word.data();
    if (held) {
        word = new flows::FollowedWait(held->hash, owner);
        QObject::connect(word, &flows::FollowedWait::changed, owner, [owner] { owner->update(); });
    }
}

} // namespace

QString NftController::tokenKind(const QString &tokenId)
{
    return QStringLiteral("nft token ") + tokenId;
}

QString NftController::heldTradeNote() const
{
    if (!m_heldTrade)
        return {};
    return flows::withWord(flows::heldNote(*m_heldTrade), m_heldTradeWord ? m_heldTradeWord->word() : QString());
}

void NftController::refreshHeld()
{
    const flows::FollowedWrites &followed = flows::FollowedWrites::instance();
    const QStringList chains{m_chain.chainId};
    std::optional<flows::HeldWrite> trade;
    if (!m_nftId.isEmpty())
        trade = followed.heldBy(tokenKind(m_nftId), m_wallet.walletAddress, chains);
    hold(std::move(trade), m_heldTrade, m_heldTradeWord, this);
    hold(followed.heldBy(kMintKind, m_wallet.walletAddress, chains), m_heldMintApproval, m_heldMintApprovalWord, this);
    update();
}

// The NFT screen's writes without a stored entry, followed for the run
// (flows::FollowedWrites): a token's trade holds that token's actions on the
// detail panel, and a mint's approval holds Mint, for the wallet and chain,
// whichever opening of the screen sent it.
#include "app/modules/nft/NftController.h"

QString NftController::tokenKind(const QString &tokenId)
{
    return QStringLiteral("nft token ") + tokenId;
}

void NftController::refreshHeld()
{
    const QStringList chains{m_chain.chainId};
    m_heldTrade->setScope(m_nftId.isEmpty() ? QString() : tokenKind(m_nftId), m_wallet.walletAddress, chains);
    m_heldMintForm->setScope(m_wallet.walletAddress, chains);
    update();
}

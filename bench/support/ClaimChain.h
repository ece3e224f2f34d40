#pragma once
// A chain node for the screen benchmarks' stand-in (screen_peers_standin):
// JSON-RPC at "/rpc" whose NFT (kClaimNft) and reward DAO (kClaimRewardDao)
// contracts answer the NFT claim report's reads; every other call answers 0
// or an empty log list.
#include <QString>

#include "support/ServerThread.h"

namespace bench {

inline const QString kClaimNft = QStringLiteral("0x00000000000000000000000000000000000b0001");
inline const QString kClaimRewardDao = QStringLiteral("0x00000000000000000000000000000000000b0002");

class ClaimChain : public ServerThread
{
public:
    // The token was minted at `minted` (seconds since the epoch) at level 1,
    // every other month claimed.
    explicit ClaimChain(qint64 minted);
};

} // namespace bench

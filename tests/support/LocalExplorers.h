#pragma once
// Stand-ins of the two block explorers, answering from what is mined on a
// local chain (ChainIndex), in the shapes the real services use:
//
// - own network's explorer, REST API under /api/v2:
//     /addresses/<address>/transactions?filter=to%20%7C%20from
//     /addresses/<address>/token-transfers?type=ERC-20&filter=...&token=<contract>
//     /transactions/<hash>
//     /tokens/<nft>/instances/<id>/transfers (LocalNftExplorer.h)
//   newest first; addresses in checksum case, amounts as decimal wei texts,
//   times as ISO 8601 in UTC with microseconds.
// - Polygon explorer, account API /api?module=account&action=txlist|tokentx
//   &address=..[&contractaddress=..]&startblock&endblock&page&offset&sort
//   &apikey=..; a request without the right key is refused as the real one
//   refuses it.
#include <QString>

#include "support/ChainIndex.h"
#include "support/HttpFake.h"

namespace testing_support {

void serveOwnExplorer(HttpFake &server, ChainIndex index);
void servePolygonExplorer(HttpFake &server, ChainIndex index, QString apiKey);

} // namespace testing_support

#pragma once
// The own explorer's answer for the transfers of one NFT,
// /api/v2/tokens/<contract>/instances/<id>/transfers, read from the ERC-721
// Transfer logs mined on the local chain: newest first, each item with
// "tx_hash", "method" (the called function's name where the test contracts
// know it, else the selector), "timestamp" (ISO 8601, UTC, microseconds),
// "from", "to", "token", "total" {"token_id"} and "type".
#include <QString>

#include <optional>

#include "support/ChainIndex.h"
#include "support/HttpFake.h"

namespace testing_support {

// The answer for such a path; none for any other path.
std::optional<HttpFake::Reply> nftInstanceTransfers(const ChainIndex &index, const QString &path);

} // namespace testing_support

#pragma once
// A token id as the NFT screens hold it: decimal digits only.
#include <QString>

#include "core/common/BigInt.h"

namespace nft_token_id {

// The integer of a decimal token id. Throws eth::FormatError for anything
// else ("", a sign, letters, spaces, a value above 2^256-1), so a malformed id
// never reaches the chain.
BigInt parse(const QString &text);

} // namespace nft_token_id

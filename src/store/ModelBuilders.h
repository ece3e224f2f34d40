#pragma once
// View records built from database rows: assets (coin of a chain, token) and
// listed transactions.
#include "core/models/AssetsModel.h"
#include "core/models/TransactionModel.h"
#include "store/rows/Chain.h"
#include "store/rows/Token.h"
#include "store/rows/TrxRows.h"

namespace model_builders {

// The coin's display name: "Brevane" for the own networks ("Mainnet",
// "Testnet"), else the chain's name.
QString coinName(const Chain &chain);

AssetsModel coinAsset(const Chain &chain, const QString &name);
AssetsModel tokenAsset(const Token &token, const QString &chainId);

TransactionModel transaction(const CoinTrx &row);
TransactionModel transaction(const TokenTrx &row);

} // namespace model_builders

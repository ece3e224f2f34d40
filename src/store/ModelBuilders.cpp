/*
 * Copies stored rows field by field into the records that lists show, without touching the
 * database or keeping state. A coin's name is passed in, so coinName takes effect only when the
 * caller applies it. Both transaction overloads share one template, which keeps coin and token
 * rows mapped alike.
 */
#include "store/ModelBuilders.h"

namespace model_builders {

QString coinName(const Chain &chain)
{
    if (chain.chainName == QLatin1String("Mainnet") || chain.chainName == QLatin1String("Testnet"))
        return QStringLiteral("Brevane");
    return chain.chainName;
}

AssetsModel coinAsset(const Chain &chain, const QString &name)
{
    AssetsModel a;
    // Chain row 3 and token row 3 both get id "3"; assetType tells them apart.
    a.id = QString::number(chain.id);
    a.icon = chain.chainIcon;
    a.name = name;
    a.ticker = chain.chainTicker;
    a.decimal = 18;
    a.balance = QStringLiteral("0");
    a.usdValue = chain.fiatValue;
    a.contractAddress = QStringLiteral("");
    a.assetType = AssetType::normal;
    a.chainId = chain.chainId;
    return a;
}

AssetsModel tokenAsset(const Token &token, const QString &chainId)
{
    AssetsModel a;
    a.id = QString::number(token.id);
    a.icon = token.tokenIcon;
    a.name = token.tokenName;
    a.ticker = token.tokenTicker;
    a.decimal = 18; // every token is handled with 18 decimals
    a.balance = QStringLiteral("0");
    a.usdValue = token.tokenPriceUSD;
    a.contractAddress = token.tokenContract;
    a.assetType = AssetType::token;
    a.chainId = chainId;
    return a;
}

namespace {
template <typename Row>
TransactionModel fromTrx(const Row &row)
{
    TransactionModel t;
    // Filled by position: swapping the from and to addresses here would still compile.
    static_cast<TrxFields &>(t) = TrxFields{row.hash, row.fromAddress, row.toAddress, row.value, row.fee, row.nonce};
    t.id = row.id;
    t.status = static_cast<int>(row.status.value_or(0));
    t.action = static_cast<int>(row.userAction.value_or(0));
    const QString created = row.createdAT.value_or(QString());
    // NULL and empty text both become "0", so dateTime is never empty.
    t.dateTime = created.isEmpty() ? QStringLiteral("0") : created;
    return t;
}
} // namespace

TransactionModel transaction(const CoinTrx &row)
{
    return fromTrx(row);
}

TransactionModel transaction(const TokenTrx &row)
{
    return fromTrx(row);
}

} // namespace model_builders

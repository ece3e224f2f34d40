#pragma once
// The own sends of the store benchmarks: rows of kWallet as the wallet
// stores its payments, and the token their token rows belong to.
#include <QString>

#include <optional>

#include "store/database/Database.h"
#include "support/StoreBench.h"

namespace bench {

// A transaction hash of its own for every i.
inline QString hashOf(int i)
{
    return QStringLiteral("0x%1").arg(i, 64, 16, QLatin1Char('0'));
}

// An own send of kWallet, the i-th, at `nonce`, of the first chain row (and
// token, for a token row).
template <typename Companion>
Companion ownSend(int i, int nonce, qint64 status, qint64 userAction, qint64 isNotified)
{
    Companion c;
    c.assetId = QStringLiteral("1");
    c.hash = hashOf(i);
    c.fromAddress = kWallet;
    c.toAddress = QStringLiteral("0x2222222222222222222222222222222222222222");
    c.value = QStringLiteral("1.500000000000000000");
    c.fee = QStringLiteral("0.000021000000000000");
    c.nonce = QString::number(nonce);
    c.status = std::optional<qint64>(status);
    c.userAction = std::optional<qint64>(userAction);
    c.isNotified = std::optional<qint64>(isNotified);
    c.createdAT = std::optional<QString>(QString::number(1700000000000LL + i));
    return c;
}

// The token the token rows are of ("T1" on chain 9898).
inline void insertSendsToken(Database &db)
{
    TokenCompanion token;
    token.tokenContract = QStringLiteral("0x%1").arg(1, 40, 10, QLatin1Char('0'));
    token.tokenName = token.tokenTicker = QStringLiteral("T1");
    token.tokenDecimal = qint64(18);
    token.tokenPriceUSD = QStringLiteral("1.25");
    token.tokenChainId = QStringLiteral("9898");
    finish(db.insertToken(token));
}

} // namespace bench

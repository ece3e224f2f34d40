#pragma once
// Builders of explorer and service URLs from the installation's origins.
//
// Every value joined into a URL is checked first; free text and the API key
// are percent-encoded (the checked shapes hold no reserved character). A value
// that fails its check makes the builder answer "" — ApiService refuses an
// empty URL without sending anything, so a bad value never reaches the wire.
// Checks: address / contract "0x" + 40 hex digits; hash as isTransactionHash;
// token id and page decimal digits only; ip an IPv4 or IPv6 address (without
// a zone); search any text (percent-encoded).
#include <QString>

class AppConst
{
public:
    AppConst() = delete;

    // explorer: /api/v2/addresses/<address>/transactions?filter=to%20%7C%20from
    static QString getCoinTransaction(const QString &address);
    // explorer: /api/v2/addresses/<address>/token-transfers?type=ERC-20&filter=to%20%7C%20from&token=<contract>
    static QString getTokenTransaction(const QString &address, const QString &contract);
    // explorer: /api/v2/transactions/<hash>
    static QString getTrxDetail(const QString &hash);
    // Polygon explorer API: txlist of the address, newest 200, with the API key
    static QString getMATICTrx(const QString &address);
    // Polygon explorer API: tokentx of the address for one contract, newest 200, with the API key
    static QString getMATICTokenTrx(const QString &address, const QString &contract);
    // explorer: /api/v2/tokens/<nftContractAddress>/instances/<tokenId>/transfers
    static QString getNFTTransactionDetail(const QString &tokenId);
    // maker's API: /api/v1/reports/payments?page=<page>&items_per_page=10&search=<search>
    static QString getClaim(const QString &page, const QString &search);
    // IP service: /<ip>/json
    static QString ipInfoUrl(const QString &ip);
};

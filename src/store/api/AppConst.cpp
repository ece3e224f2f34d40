/*
 * Joins values onto the origins held by InstallSettings to make the URLs that ApiService requests.
 * Each builder runs its checks before it joins anything and returns an empty string if one fails.
 * Checked addresses, hashes and digits go in as they are, while free text and the explorer key
 * pass through encode(). No state is kept here: settings are looked up on every call.
 */
#include "store/api/AppConst.h"

#include <QHostAddress>
#include <QUrl>

#include <optional>

#include "core/eth/Address.h"
#include "core/settings/InstallSettings.h"
#include "core/utils/Web3Utils.h"
#include "store/TextChecks.h"

namespace {

const QString kExplorerApi = QStringLiteral("/api/v2");
const QString kMakerApi = QStringLiteral("/api/v1");
// Already percent-encoded (" | " between the two words), so it must not pass through encode(),
// which would turn each "%" into "%25".
const QString kToOrFrom = QStringLiteral("filter=to%20%7C%20from");
// Ends in "apikey=", so it has to be the last fixed piece, with the encoded key right behind it.
const QString kRecentPage = QStringLiteral("&startblock=0&endblock=99999999&page=1&offset=200&sort=desc&apikey=");

// Escapes everything but letters, digits, "-", ".", "_", "~" and the bytes in `keep`: "a&b"
// becomes "a%26b" and cannot start another query parameter.
QString encode(const QString &value, const QByteArray &keep = {})
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, keep));
}

using eth::Address;

bool isDigits(const QString &text)
{
    return text_checks::isDigits(text, text_checks::kUint256Digits);
}

// Written in the address's canonical form; a zone ("%eth0") is refused.
std::optional<QString> ip(const QString &text)
{
    QHostAddress parsed;
    if (!parsed.setAddress(text) || !parsed.scopeId().isEmpty())
        return std::nullopt;
    const auto protocol = parsed.protocol();
    if (protocol != QAbstractSocket::IPv4Protocol && protocol != QAbstractSocket::IPv6Protocol)
        return std::nullopt;
    // Colons stay literal, so "2001:DB8:0::1" ends as "2001:db8::1" rather than with "%3A" between
    // its groups.
    return encode(parsed.toString(), QByteArrayLiteral(":"));
}

} // namespace

QString AppConst::getCoinTransaction(const QString &address)
{
    if (!Address::isValidPrefixedText(address))
        return {};
    return InstallSettings::instance().explorerOrigin() + kExplorerApi + QStringLiteral("/addresses/") + address
           + QStringLiteral("/transactions?") + kToOrFrom;
}

QString AppConst::getTokenTransaction(const QString &address, const QString &contract)
{
    if (!Address::isValidPrefixedText(address) || !Address::isValidPrefixedText(contract))
        return {};
    return InstallSettings::instance().explorerOrigin() + kExplorerApi + QStringLiteral("/addresses/") + address
           + QStringLiteral("/token-transfers?type=ERC-20&") + kToOrFrom + QStringLiteral("&token=") + contract;
}

QString AppConst::getTrxDetail(const QString &hash)
{
    if (!isTransactionHash(hash))
        return {};
    return InstallSettings::instance().explorerOrigin() + kExplorerApi + QStringLiteral("/transactions/") + hash;
}

QString AppConst::getMATICTrx(const QString &address)
{
    if (!Address::isValidPrefixedText(address))
        return {};
    const auto &settings = InstallSettings::instance();
    // The key travels in the query string, so the returned URL is itself sensitive.
    return settings.polygonExplorerApiOrigin() + QStringLiteral("/api?module=account&action=txlist&address=") + address
           + kRecentPage + encode(settings.polygonExplorerApiKey());
}

QString AppConst::getMATICTokenTrx(const QString &address, const QString &contract)
{
    if (!Address::isValidPrefixedText(address) || !Address::isValidPrefixedText(contract))
        return {};
    const auto &settings = InstallSettings::instance();
    return settings.polygonExplorerApiOrigin() + QStringLiteral("/api?module=account&action=tokentx&contractaddress=")
           + contract + QStringLiteral("&address=") + address + kRecentPage + encode(settings.polygonExplorerApiKey());
}

QString AppConst::getNFTTransactionDetail(const QString &tokenId)
{
    const auto &settings = InstallSettings::instance();
    const QString contract = settings.nftContractAddress();
    // The contract comes from settings, not the caller, yet is checked too: an empty one gives ""
    // instead of a path with a gap after "/tokens/".
    if (!Address::isValidPrefixedText(contract) || !isDigits(tokenId))
        return {};
    return settings.explorerOrigin() + kExplorerApi + QStringLiteral("/tokens/") + contract + QStringLiteral("/instances/")
           + tokenId + QStringLiteral("/transfers");
}

QString AppConst::getClaim(const QString &page, const QString &search)
{
    if (!isDigits(page))
        return {};
    // An empty search is accepted and leaves "&search=" bare; page "2" with search "a b" ends in
    // "page=2&items_per_page=10&search=a%20b".
    return InstallSettings::instance().makerApiOrigin() + kMakerApi + QStringLiteral("/reports/payments?page=") + page
           + QStringLiteral("&items_per_page=") + QStringLiteral("10") + QStringLiteral("&search=") + encode(search);
}

QString AppConst::ipInfoUrl(const QString &ip)
{
    // The leading "::" is needed because the parameter hides the helper of the same name.
    const auto address = ::ip(ip);
    if (!address)
        return {};
    return InstallSettings::instance().ipInfoOrigin() + QLatin1Char('/') + *address + QStringLiteral("/json");
}

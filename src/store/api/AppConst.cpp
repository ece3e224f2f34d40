#include "store/api/AppConst.h"

#include <QHostAddress>
#include <QUrl>

#include <optional>

#include "core/settings/InstallSettings.h"
#include "core/utils/Web3Utils.h"
#include "store/TextChecks.h"

namespace {

const QString kExplorerApi = QStringLiteral("/api/v2");
const QString kMakerApi = QStringLiteral("/api/v1");
const QString kToOrFrom = QStringLiteral("filter=to%20%7C%20from");
const QString kRecentPage = QStringLiteral("&startblock=0&endblock=99999999&page=1&offset=200&sort=desc&apikey=");

QString encode(const QString &value, const QByteArray &keep = {})
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, keep));
}

// The address shape only ("0x" and 40 hex digits, any case).
std::optional<QString> address(const QString &text)
{
    if (!text_checks::isHexAddress(text))
        return std::nullopt;
    return text;
}

std::optional<QString> hash(const QString &text)
{
    if (!isTransactionHash(text))
        return std::nullopt;
    return text;
}

std::optional<QString> digits(const QString &text)
{
    if (!text_checks::isDigits(text, text_checks::kUint256Digits))
        return std::nullopt;
    return text;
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
    return encode(parsed.toString(), QByteArrayLiteral(":"));
}

} // namespace

QString AppConst::getCoinTransaction(const QString &address)
{
    const auto a = ::address(address);
    if (!a)
        return {};
    return InstallSettings::instance().explorerOrigin() + kExplorerApi + QStringLiteral("/addresses/") + *a
           + QStringLiteral("/transactions?") + kToOrFrom;
}

QString AppConst::getTokenTransaction(const QString &address, const QString &contract)
{
    const auto a = ::address(address);
    const auto c = ::address(contract);
    if (!a || !c)
        return {};
    return InstallSettings::instance().explorerOrigin() + kExplorerApi + QStringLiteral("/addresses/") + *a
           + QStringLiteral("/token-transfers?type=ERC-20&") + kToOrFrom + QStringLiteral("&token=") + *c;
}

QString AppConst::getTrxDetail(const QString &hash)
{
    const auto h = ::hash(hash);
    if (!h)
        return {};
    return InstallSettings::instance().explorerOrigin() + kExplorerApi + QStringLiteral("/transactions/") + *h;
}

QString AppConst::getMATICTrx(const QString &address)
{
    const auto a = ::address(address);
    if (!a)
        return {};
    const auto &settings = InstallSettings::instance();
    return settings.polygonExplorerApiOrigin() + QStringLiteral("/api?module=account&action=txlist&address=") + *a
           + kRecentPage + encode(settings.polygonExplorerApiKey());
}

QString AppConst::getMATICTokenTrx(const QString &address, const QString &contract)
{
    const auto a = ::address(address);
    const auto c = ::address(contract);
    if (!a || !c)
        return {};
    const auto &settings = InstallSettings::instance();
    return settings.polygonExplorerApiOrigin() + QStringLiteral("/api?module=account&action=tokentx&contractaddress=")
           + *c + QStringLiteral("&address=") + *a + kRecentPage + encode(settings.polygonExplorerApiKey());
}

QString AppConst::getNFTTransactionDetail(const QString &tokenId)
{
    const auto &settings = InstallSettings::instance();
    const auto contract = ::address(settings.nftContractAddress());
    const auto id = digits(tokenId);
    if (!contract || !id)
        return {};
    return settings.explorerOrigin() + kExplorerApi + QStringLiteral("/tokens/") + *contract
           + QStringLiteral("/instances/") + *id + QStringLiteral("/transfers");
}

QString AppConst::getClaim(const QString &page, const QString &search)
{
    const auto p = digits(page);
    if (!p)
        return {};
    return InstallSettings::instance().makerApiOrigin() + kMakerApi + QStringLiteral("/reports/payments?page=") + *p
           + QStringLiteral("&items_per_page=") + QStringLiteral("10") + QStringLiteral("&search=") + encode(search);
}

QString AppConst::ipInfoUrl(const QString &ip)
{
    const auto address = ::ip(ip);
    if (!address)
        return {};
    return InstallSettings::instance().ipInfoOrigin() + QLatin1Char('/') + *address + QStringLiteral("/json");
}

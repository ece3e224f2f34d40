// ApiService::getFiatPrice: the USD price of one coin.
#include "store/api/ApiService.h"

#include <QJsonObject>

#include <stdexcept>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/decimal/OutsideNumber.h"
#include "core/settings/InstallSettings.h"
#include "store/api/JsonText.h"

namespace {

const QString kTag = QStringLiteral("FETCH_FIAT_PRICE");

QString priceUrl(Coins coin)
{
    const auto &settings = InstallSettings::instance();
    switch (coin) {
    case Coins::BRV:
        return settings.makerApiOrigin() + QStringLiteral("/api/v1/price/brvPrice");
    case Coins::BRVN:
        return settings.makerApiOrigin() + QStringLiteral("/api/v1/price/brvnPrice");
    case Coins::MATIC:
        break;
    }
    return settings.priceApiOrigin() + QStringLiteral("/api/v3/simple/price?ids=matic-network&vs_currencies=USD");
}

QJsonObject asMap(const QJsonValue &value, const char *what)
{
    if (!value.isObject())
        throw std::runtime_error(std::string(what) + " is not a map");
    return value.toObject();
}

QString fixed18(const QJsonValue &value)
{
    return outside_number::toBig(json_text::of(value)).toStringAsFixed(18);
}

// The price in the answer, none when the answer carries none.
std::optional<QString> readPrice(Coins coin, const std::optional<QJsonValue> &body)
{
    if (coin == Coins::MATIC) {
        // A failed request is an error here: the missing body has no member.
        if (!body)
            throw std::runtime_error("no answer");
        const QJsonObject map = asMap(*body, "the answer");
        if (!map.contains(QLatin1String("matic-network")))
            return std::nullopt;
        return fixed18(asMap(map.value(QLatin1String("matic-network")), "matic-network").value(QLatin1String("usd")));
    }
    if (!body)
        return std::nullopt;
    const QJsonObject map = asMap(*body, "the answer");
    // The maker's API sends status as the boolean true or the text "true".
    if (json_text::of(map.value(QLatin1String("status"))) != QLatin1String("true") || !map.contains(QLatin1String("data")))
        return std::nullopt;
    return fixed18(map.value(QLatin1String("data")));
}

} // namespace

QCoro::Task<std::optional<QString>> ApiService::getFiatPrice(Coins coin)
{
    const std::optional<QJsonValue> body = co_await getRequest(priceUrl(coin));
    // Only locals from here on.
    try {
        co_return readPrice(coin, body);
    } catch (const std::exception &error) {
        Log::e(kTag, enums::name(coin) + QStringLiteral(" price Error == ") + errorText(error));
    }
    co_return std::nullopt;
}

#include "app/modules/convert/bridge/BridgeConfig.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include "core/common/Log.h"
#include "core/utils/Web3Utils.h"

namespace bridge_config {

namespace {

const QString kMainnet = QStringLiteral("Mainnet");
const QString kBrevane = QStringLiteral("Brevane");

void skip(const QString &what, const QString &reason)
{
    Log::write(QStringLiteral("Bridge Config Error = %1 skipped: %2").arg(what, reason));
}

// A whole number given as a JSON number or a decimal text.
std::optional<BigInt> wholeNumber(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (d < 0 || d != double(qint64(d)))
            return std::nullopt;
        return BigInt(qint64(d));
    }
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,40}$"));
    const QString text = value.toString().trimmed();
    if (!value.isString() || !digits.match(text).hasMatch())
        return std::nullopt;
    return BigInt(text.toStdString());
}

bool isWebUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
           && !url.host().isEmpty();
}

bool isResourceId(const QString &text)
{
    static const QRegularExpression resource(QStringLiteral("^(0x)?[0-9a-fA-F]{64}$"));
    return resource.match(text).hasMatch();
}

QList<BridgeConfigToken> tokensOf(const QJsonValue &value, const QString &entryName)
{
    QList<BridgeConfigToken> tokens;
    const QJsonArray list = value.toArray();
    for (const QJsonValue &item : list) {
        const QJsonObject o = item.toObject();
        const QString symbol = o.value(QLatin1String("symbol")).toString();
        const QString resource = o.value(QLatin1String("resourceId")).toString();
        if (symbol.isEmpty() || !isResourceId(resource)) {
            skip(QStringLiteral("a token of %1").arg(entryName), QStringLiteral("no symbol or no 32-byte resource id"));
            continue;
        }
        tokens.append({symbol, resource});
    }
    return tokens;
}

std::optional<BridgeConfigEntry> entryOf(const QJsonValue &item, int index)
{
    const QJsonObject o = item.toObject();
    BridgeConfigEntry e;
    e.name = o.value(QLatin1String("name")).toString();
    const QString what = e.name.isEmpty() ? QStringLiteral("entry %1").arg(index) : e.name;
    if (e.name.isEmpty()) {
        skip(what, QStringLiteral("no name"));
        return std::nullopt;
    }
    const std::optional<BigInt> id = wholeNumber(o.value(QLatin1String("id")));
    if (!id || *id > 255) {
        skip(what, QStringLiteral("the id is not a number from 0 to 255"));
        return std::nullopt;
    }
    e.id = int(*id);
    for (const auto &[key, field] :
         {std::pair{"bridge", &e.bridge}, std::pair{"erc20Handler", &e.erc20Handler}, std::pair{"relay", &e.relay}}) {
        const QString text = o.value(QLatin1String(key)).toString().trimmed();
        if (!addressIsValid(text)) {
            skip(what, QStringLiteral("\"%1\" is not an address").arg(QLatin1String(key)));
            return std::nullopt;
        }
        *field = text;
    }
    e.endpoint = o.value(QLatin1String("endpoint")).toString().trimmed();
    if (!isWebUrl(e.endpoint)) {
        skip(what, QStringLiteral("the endpoint is not an http(s) address"));
        return std::nullopt;
    }
    const QJsonValue gasNeed = o.value(QLatin1String("gasNeed"));
    if (!gasNeed.isUndefined() && !gasNeed.isNull()) {
        const std::optional<BigInt> gas = wholeNumber(gasNeed);
        if (!gas) {
            skip(what, QStringLiteral("the gas need is not a whole number"));
            return std::nullopt;
        }
        e.gasNeed = *gas;
    }
    e.tokens = tokensOf(o.value(QLatin1String("tokens")), what);
    return e;
}

} // namespace

std::optional<QList<BridgeConfigEntry>> parse(const QJsonValue &answer)
{
    if (!answer.isArray())
        return std::nullopt;
    QList<BridgeConfigEntry> entries;
    const QJsonArray list = answer.toArray();
    for (int i = 0; i < list.size(); ++i)
        if (std::optional<BridgeConfigEntry> e = entryOf(list.at(i), i))
            entries.append(*e);
    return entries;
}

QString chainName(const Chain &chain)
{
    return chain.chainName == kMainnet ? kBrevane : chain.chainName;
}

std::optional<BridgeConfigEntry> entryNamed(const QList<BridgeConfigEntry> &config, const QString &name)
{
    for (const BridgeConfigEntry &e : config)
        if (e.name == name)
            return e;
    return std::nullopt;
}

std::optional<BridgeConfigEntry> entryWithId(const QList<BridgeConfigEntry> &config, const QString &id)
{
    for (const BridgeConfigEntry &e : config)
        if (QString::number(e.id) == id)
            return e;
    return std::nullopt;
}

std::optional<Chain> chainNamed(const QList<Chain> &chains, const QString &name)
{
    for (const Chain &c : chains)
        if (chainName(c) == name)
            return c;
    return std::nullopt;
}

std::optional<BridgeConfigToken> tokenWithSymbol(const BridgeConfigEntry &entry, const QString &symbol)
{
    for (const BridgeConfigToken &t : entry.tokens)
        if (t.symbol == symbol)
            return t;
    return std::nullopt;
}

} // namespace bridge_config

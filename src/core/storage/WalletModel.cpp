/*
 * Turns a wallet record into JSON and back under the same eight keys, so a key renamed in one
 * direction must be renamed in the other or saved records stop loading.
 */
#include "core/storage/WalletModel.h"

#include <stdexcept>

namespace {
QString requireText(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    // An absent key gives an undefined value, so missing and wrongly typed fields end in the same
    // error. An empty text passes.
    if (!value.isString())
        throw std::runtime_error(std::string("Wallet record: \"") + key + "\" is missing or not a text");
    return value.toString();
}
} // namespace

WalletModel WalletModel::fromJson(const QJsonObject &json)
{
    WalletModel model;
    model.walletName = requireText(json, "walletName");
    model.address = requireText(json, "address");
    model.mnemonic = requireText(json, "mnemonic");
    model.publicKey = requireText(json, "public_key");
    model.privateKey = requireText(json, "private_key");
    model.value = requireText(json, "value");
    model.walletType = parseWalletType(requireText(json, "wallet_type"));
    const QJsonValue fetched = json.value(QLatin1String("isDataFetched"));
    if (!fetched.isBool())
        throw std::runtime_error("Wallet record: \"isDataFetched\" is missing or not a truth value");
    model.isDataFetched = fetched.toBool();
    return model;
}

QJsonObject WalletModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("walletName"), walletName},
        {QStringLiteral("address"), address},
        {QStringLiteral("mnemonic"), mnemonic},
        {QStringLiteral("public_key"), publicKey},
        {QStringLiteral("private_key"), privateKey},
        {QStringLiteral("value"), value},
        {QStringLiteral("wallet_type"), enums::bareName(enums::toString(walletType))},
        {QStringLiteral("isDataFetched"), isDataFetched},
    };
}

WalletType WalletModel::parseWalletType(const QString &text)
{
    const QStringList names = enums::Names<WalletType>::values();
    for (int i = 0; i < names.size(); ++i) {
        // The position in the name list becomes the enum value, so the list must follow
        // enumerators numbered from 0. A text that matches no name does not fail the record.
        if (names.at(i) == text)
            return static_cast<WalletType>(i);
    }
    return WalletType::normal;
}

#pragma once
// Shared enumerations. The position of a value is its stored code where a
// column keeps one (status, userAction, assetType).
#include <QString>
#include <QStringList>

enum class AssetType { normal, token };
enum class WalletType { normal, contract };
enum class Coins { BRV, BRVN, MATIC };
enum class Status { Pending, Confirm, Cancel, Failed };
enum class ActionType { Nothing, SpeedUp, Cancel };
enum class TrXType { Send, Receive };
enum class TrXStatus { Waiting, Confirm, Cancel, Done };
enum class AddType { To, From };
enum class RegXType { email, referCode };

namespace enums {

// Value names in declaration order, per enumeration.
template <typename E>
struct Names;
template <>
struct Names<AssetType>
{
    static constexpr const char *type = "AssetType";
    static QStringList values() { return {"normal", "token"}; }
};
template <>
struct Names<WalletType>
{
    static constexpr const char *type = "WalletType";
    static QStringList values() { return {"normal", "contract"}; }
};
template <>
struct Names<Coins>
{
    static constexpr const char *type = "Coins";
    static QStringList values() { return {"BRV", "BRVN", "MATIC"}; }
};
template <>
struct Names<Status>
{
    static constexpr const char *type = "Status";
    static QStringList values() { return {"Pending", "Confirm", "Cancel", "Failed"}; }
};
template <>
struct Names<ActionType>
{
    static constexpr const char *type = "ActionType";
    static QStringList values() { return {"Nothing", "SpeedUp", "Cancel"}; }
};
template <>
struct Names<TrXType>
{
    static constexpr const char *type = "TrXType";
    static QStringList values() { return {"Send", "Receive"}; }
};
template <>
struct Names<TrXStatus>
{
    static constexpr const char *type = "TrXStatus";
    static QStringList values() { return {"Waiting", "Confirm", "Cancel", "Done"}; }
};
template <>
struct Names<AddType>
{
    static constexpr const char *type = "AddType";
    static QStringList values() { return {"To", "From"}; }
};
template <>
struct Names<RegXType>
{
    static constexpr const char *type = "RegXType";
    static QStringList values() { return {"email", "referCode"}; }
};

// The value's index, which is its stored code.
template <typename E>
constexpr int code(E value)
{
    return static_cast<int>(value);
}

// The bare name ("normal", "BRV").
template <typename E>
QString name(E value)
{
    return Names<E>::values().value(code(value));
}

// The text form: the enumeration's name, a full stop and the value's name
// ("AssetType.normal", "Status.Pending").
template <typename E>
QString toString(E value)
{
    return QString::fromLatin1(Names<E>::type) + QLatin1Char('.') + name(value);
}

// The text after the last full stop of a text form.
inline QString bareName(const QString &textForm)
{
    return textForm.mid(textForm.lastIndexOf(QLatin1Char('.')) + 1);
}

} // namespace enums

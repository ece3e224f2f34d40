#pragma once
// One asset of one chain as a screen shows it: the native coin (built from a
// chain row) or a token (built from a token row). A plain value, never stored.
#include <QString>

#include <optional>

#include "core/models/Enums.h"
#include "core/models/JsonFields.h"

struct AssetsModel
{
    QString id; // chain row id (coin) or token row id (token), decimal text
    std::optional<QString> icon;
    QString name;
    QString ticker;
    int decimal = 18;
    QString balance = QStringLiteral("0");
    std::optional<QString> usdValue; // price of one unit in US dollars
    QString contractAddress;         // "" for the native coin
    AssetType assetType = AssetType::normal;
    QString chainId; // "9898", "98098", "137"

    // Keys in order: id, icon, name, ticker, decimal, balance, usdValue,
    // contractAddress, assetType (bare name), chainId. Absent values are null.
    JsonFields toJson() const;

    bool operator==(const AssetsModel &other) const = default;
};

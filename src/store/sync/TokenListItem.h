#pragma once
// One entry of the maker's token list, checked before it is stored.
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

struct TokenListItem
{
    QString name;
    QString symbol;
    std::optional<QString> logoURI;
    int decimals = 0;
    QString address; // "0x" and 40 hex digits
    QString chainId; // decimal digits

    bool operator==(const TokenListItem &) const = default;

    // Throws std::invalid_argument naming the first member that cannot be
    // read: not a map, "name" or "symbol" not a text, "logoURI" neither a
    // text nor null, "decimals" not a whole number 0..255 (as a number or
    // text; missing or null reads 0), "address" not "0x" and 40 hex digits
    // (mixed case only with a valid checksum),
    // "chainId" not a positive whole number (as a number or a digit text).
    [[nodiscard]] static TokenListItem read(const QJsonValue &element);
};

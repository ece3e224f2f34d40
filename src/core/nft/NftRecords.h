#pragma once
// The records of the NFT lists and flows: the two events of the NFT and
// marketplace contracts, and a marketplace listing. Addresses are lower-case
// "0x" hex; ids are 256-bit unsigned integers. Both events keep all their
// inputs in the log's topics: their logs are read from the topics alone, the
// data is never decoded, and a log whose data is longer than
// kMaxEventDataChars is none of them.
#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/common/BigInt.h"

inline constexpr qsizetype kMaxEventDataChars = 4096;

struct Transfer
{
    QString from;
    QString to;
    BigInt tokenId = 0;

    // A Transfer log of an ERC-721: exactly four topics (signature, from, to,
    // tokenId). An ERC-20 Transfer has the same signature but three topics and
    // its value in the data, and is not one: nothing.
    static std::optional<Transfer> fromLog(const QJsonObject &log);
};

struct NewListing
{
    BigInt tokenId = 0;
    BigInt listingId = 0;
    QString seller;

    // Four topics (signature, tokenId, listingId, seller), else nothing.
    static std::optional<NewListing> fromLog(const QJsonObject &log);
};

struct Listings
{
    BigInt id = 0;
    BigInt tokenId = 0;
    QString seller;
    BigInt price = 0; // wei
    bool isActive = false;

    bool operator==(const Listings &) const = default;
};

// A price in wei as exact whole coins, without trailing zeros ("2.5", "3").
QString coinText(const BigInt &wei);

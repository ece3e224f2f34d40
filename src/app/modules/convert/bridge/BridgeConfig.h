#pragma once
// The bridge configuration of the token server ("/bridgeConfig.json"): one
// entry per network with its domain id, bridge, ERC-20 handler, node, relay
// account, the gas a relayed execution needs and the bridgeable tokens.
//
// Entries are checked one by one when read: an entry with a missing or
// overlong name, an id outside 0-255, an invalid bridge, handler or relay
// address, an endpoint that is not http(s) or a gas need that is no whole
// number is skipped (and logged, its name cut), as is a token without a
// symbol or with a resource id that is not 32 bytes of hex. A configuration
// is bounded: domain ids are 0-255, so only its first 256 entries are read,
// and 256 tokens of each; a whole answer may still be tens of megabytes, so
// it is read off the UI thread.
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

#include "core/common/BigInt.h"
#include "store/rows/Chain.h"

struct BridgeConfigToken
{
    QString symbol;
    QString resourceId; // as the server wrote it
};

struct BridgeConfigEntry
{
    QString name;
    int id = 0; // the network's domain id in the bridge
    QString bridge;
    QString erc20Handler;
    QString endpoint;
    QString relay;
    BigInt gasNeed = 0; // 0 when the entry names none
    QList<BridgeConfigToken> tokens;
};

namespace bridge_config {

inline constexpr qsizetype kMaxEntries = 256;
inline constexpr qsizetype kMaxTokens = 256;

// The checked entries of a configuration answer; none when it is not a list.
// Safe on a worker thread.
std::optional<QList<BridgeConfigEntry>> parse(const QJsonValue &answer);

// The name a chain row goes by in the configuration and on the pane:
// "Brevane" for the row named "Mainnet", else its own name.
QString chainName(const Chain &chain);
// The first entry named `name`.
std::optional<BridgeConfigEntry> entryNamed(const QList<BridgeConfigEntry> &config, const QString &name);
// The first entry whose id, as decimal text, is `id`.
std::optional<BridgeConfigEntry> entryWithId(const QList<BridgeConfigEntry> &config, const QString &id);
// The first row of `chains` that goes by `name`.
std::optional<Chain> chainNamed(const QList<Chain> &chains, const QString &name);
// The first token of `entry` with this symbol.
std::optional<BridgeConfigToken> tokenWithSymbol(const BridgeConfigEntry &entry, const QString &symbol);

} // namespace bridge_config

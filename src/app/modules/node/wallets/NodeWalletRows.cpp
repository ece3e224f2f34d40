/*
 * Turns a wallet entry into ready-to-draw values, reading fields through the node_wallets rules.
 * The results are plain structs that hold no reference to the entry, and the time is passed in, so
 * expiry follows the caller's clock.
 */
#include "app/modules/node/wallets/NodeWalletRows.h"

#include "app/modules/node/wallets/NodeWalletRules.h"
#include "core/decimal/NumberText.h"
#include "core/utils/CUtil.h"
#include "core/utils/Web3Utils.h"

namespace node_rows {

namespace nw = node_wallets;
using web3_wallet_backend::Utils;

namespace {

// A name or a place from the node service, cut to what a row can show.
QString shown(const QString &text)
{
    constexpr qsizetype kMax = 128;
    return text.size() > kMax ? text.left(kMax) : text;
}

} // namespace

ListRow listRow(const QVariantMap &entry, qint64 nowMillis)
{
    ListRow row;
    row.walletId = nw::textOf(entry, nw::kWalletId);
    row.bought = nw::isBought(entry);
    row.expired = nw::isExpired(entry, nowMillis);
    // A running node whose key has expired gets no green dot here, unlike `running` in walletPane.
    row.dotGreen = nw::isRunning(entry) && !row.expired;
    row.name = shown(nw::textOf(entry, nw::kNodeName));
    if (nw::has(entry, nw::kLocation))
        row.location = shown(nw::textOf(entry, nw::kLocation));
    row.keyShort = Utils::shortForm(nw::textOf(entry, nw::kNodeKey), 8);
    if (nw::has(entry, nw::kBalance))
        row.reward = nw::heldText(entry, nw::kBalance) + QStringLiteral(" BRVN");
    row.addressShort = Utils::shortForm(nw::textOf(entry, nw::kWalletAddress), 8);
    return row;
}

WalletPane walletPane(const QVariantMap &entry, qint64 nowMillis)
{
    WalletPane pane;
    pane.walletId = nw::textOf(entry, nw::kWalletId);
    // heldText gives "0.0000" for an absent field, so has() must be asked first to keep an unread
    // balance apart from an empty one.
    pane.brv = nw::has(entry, nw::kBalBrv) ? nw::heldText(entry, nw::kBalBrv) : kNotRead;
    pane.brvn = nw::has(entry, nw::kBalBrvn) ? nw::heldText(entry, nw::kBalBrvn) : kNotRead;
    // `address` is set only for a valid address, but the short form below is made from the raw
    // field either way.
    pane.address = nw::addressOf(entry);
    pane.addressShort = Utils::shortForm(nw::textOf(entry, nw::kWalletAddress));
    pane.bought = nw::isBought(entry);
    pane.running = nw::isRunning(entry);
    pane.name = shown(nw::textOf(entry, nw::kNodeName));
    // The stored text is passed on uncut, unlike the two balances above.
    pane.claimValue = nw::has(entry, nw::kBalance) ? nw::textOf(entry, nw::kBalance) : kNotRead;
    pane.claimEnabled = nw::canClaim(entry);
    pane.renewKey = pane.bought && nw::isExpired(entry, nowMillis);
    return pane;
}

std::optional<QString> totalText(std::optional<double> total)
{
    if (!total)
        return std::nullopt;
    // The sum goes through the same cut to 4 decimals as the single balances.
    return CUtil::getFixedValue(nw::heldText(doubleText(*total)));
}

} // namespace node_rows

// What the home screen's shortcuts and buttons open.
#include <QVariantMap>

#include "app/modules/home/HomeController.h"
#include "app/routing/AppRoutes.h"
#include "app/routing/Navigator.h"
#include "ui/dialogs/D.h"

namespace {
// Without a navigator the request is dropped silently.
void push(const QString &route, QVariant arguments = {})
{
    if (Navigator *navigator = Navigator::instance())
        navigator->push(route, std::move(arguments));
}

// An empty optional becomes an invalid QVariant. In the argument maps below the key is then still
// present, so a reader has to check the value and not just the key.
template <typename T>
QVariant valueOrNone(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}
} // namespace

void HomeController::openNode()
{
    if (wallets().isEmpty())
        noWalletDialog();
    else
        push(app_routes::node);
}

// The check is on the wallet list, not on the selection: with wallets listed but none selected,
// the route opens with an invalid argument.
void HomeController::openConvert()
{
    if (wallets().isEmpty())
        noWalletDialog();
    else
        push(app_routes::convert, valueOrNone(selectedWallet()));
}

void HomeController::openSetting()
{
    push(app_routes::setting);
}

// Needs both a wallet and an asset, and does nothing otherwise. The network is not checked, so its
// entry can be empty.
void HomeController::openSend()
{
    if (!selectedWallet() || !selectedAsset())
        return;
    push(app_routes::send, QVariantMap{{QStringLiteral("wallet"), valueOrNone(selectedWallet())},
                                       {QStringLiteral("chain"), valueOrNone(selectedChain())},
                                       {QStringLiteral("asset"), valueOrNone(selectedAsset())}});
}

void HomeController::openNft()
{
    if (!selectedWallet())
        return;
    push(app_routes::nft, QVariantMap{{QStringLiteral("wallet"), valueOrNone(selectedWallet())},
                                      {QStringLiteral("chain"), valueOrNone(selectedChain())}});
}

void HomeController::openReceive(QWidget *context)
{
    if (selectedWallet())
        receiveDetail(context, selectedWallet()->walletAddress);
}

void HomeController::openImportToken()
{
    // Tokens are imported on the first network, whichever is selected.
    if (!chains().isEmpty())
        push(app_routes::importToken, QVariant::fromValue(chains().first()));
}

// The dialog's callback may run after the controller is gone, so it holds a QPointer and tests it
// before use.
void HomeController::noWalletDialog()
{
    d.show(QStringLiteral("You need to import a crypto wallet to use this feature. Please import or create wallet to "
                          "proceed."),
           QStringLiteral("No Wallet Found"), QStringLiteral("Cancel"),
           [self = QPointer<HomeController>(this)] {
               // Hidden first, since hiding after the next dialog has opened could close that one
               // instead.
               d.hide();
               if (self)
                   self->addWalletDialog();
           },
           QStringLiteral("Add Wallet"), {.isWarning = true, .onLeftTap = [] { d.hide(); }, .showLeftBtn = true});
}

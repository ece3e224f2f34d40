/*
 * Shows the sell price held by an NftController and passes key presses back to it; the dialog
 * keeps no price of its own. A key changes the controller's price, the controller's updated signal
 * runs redraw, and redraw sets the text and the state of the confirm button. Confirming takes a
 * copy of the price, closes the overlay and then starts the controller's sell flow detached, so
 * that flow outlives the dialog.
 */
#include "app/modules/nft/trade/NftSellPriceDialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftLogTag.h"
#include "app/modules/nft/NftSizes.h"
#include "core/common/Async.h"
#include "core/i18n/AppTranslation.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/NumericKeyboard.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;
using nft_sizes::ofHeight;
using nft_sizes::ofWidth;

namespace nft_trade {

NftSellPriceDialog::NftSellPriceDialog(NftController *controller, QWidget *parent)
    : NftDialogCard(QStringLiteral("Sell Price"), parent), m_controller(controller)
{
    setObjectName(QStringLiteral("nftSellPriceDialog"));
    const auto &t = brevane_theme::theme();
    QVBoxLayout *column = body();
    m_price = ui::textLabel(QString(), t.text(TextRole::displaySmall), this);
    m_price->setObjectName(QStringLiteral("nftSellPrice"));
    m_price->setAlignment(Qt::AlignCenter);
    m_price->setFixedHeight(ofHeight(5.8));
    column->addWidget(m_price);
    QLabel *unit = ui::textLabel(QStringLiteral("BRV"), t.text(TextRole::bodyMedium), this);
    unit->setAlignment(Qt::AlignCenter);
    column->addWidget(unit);

    // The key and confirm callbacks hold a tracked pointer, so a press that comes after the
    // controller is gone does nothing.
    QPointer<NftController> owner = controller;
    ui::NumericKeyboard::Callbacks keys;
    keys.backspaceIcon = AssetsImagesGen::backspace.svg(
        {.colorFilter = t.colorScheme.onBackground, .height = 24, .width = 24});
    keys.onDigit = [owner](const QString &digit) {
        if (owner)
            owner->onKeyTap(digit);
    };
    // The controller names these handlers by key position: left is the dot, right is the
    // backspace.
    keys.onDot = [owner] {
        if (owner)
            owner->leftButtonFunc();
    };
    keys.onBackspace = [owner] {
        if (owner)
            owner->rightButtonFunc();
    };
    keys.onBackspaceLong = [owner] {
        if (owner)
            owner->rightLongPressFunc();
    };
    m_keyboard = new ui::NumericKeyboard(keys, this);
    m_keyboard->setObjectName(QStringLiteral("nftSellKeyboard"));
    column->addWidget(m_keyboard, 0, Qt::AlignHCenter);

    m_confirm = ui::filledButton(i18n::tr(QStringLiteral("confirm")), t.colorScheme.primary, this);
    m_confirm->setObjectName(QStringLiteral("nftSellConfirm"));
    // Validity is asked again at the click, as the button's enabled state only dates from the last
    // redraw.
    connect(m_confirm, &QPushButton::clicked, this, [this, owner] {
        if (!owner || !owner->isSellPriceValid())
            return;
        // The price is taken before the closing resets it.
        const QString price = owner->sellPrice();
        if (ui::OverlayEntry *entry = ui::OverlayEntry::enclosing(this))
            entry->close(); // deletes this dialog: nothing of it is used below
        async::startDetached(owner->onSellConfirmationDialog(price), kNftLogTag + QStringLiteral("Sell"));
    });
    column->addWidget(m_confirm);

    connect(controller, &Controller::updated, this, &NftSellPriceDialog::redraw);
    // The first redraw needs both m_price and m_confirm, so it comes after they are built.
    redraw();
}

// Reads the plain m_controller pointer without a check: it runs from the constructor and on the
// controller's own signal, so the controller must exist at both times.
void NftSellPriceDialog::redraw()
{
    const auto &t = brevane_theme::theme();
    m_price->setText(m_controller->sellPrice());
    // The size passed in is the theme's full one, not the label's present one, so a price that
    // gets shorter can grow back.
    ui::shrinkToFit(m_price, t.text(TextRole::displaySmall).font().pixelSize(), 12, ofWidth(56));
    m_confirm->setEnabled(m_controller->isSellPriceValid());
}

ui::OverlayEntry *openSellPriceDialog(NftController *controller)
{
    QPointer<NftController> owner = controller;
    // The price lives in the controller, so it has to be reset there, or the next dialog would
    // open with the old one.
    return openDialog(controller->context(), new NftSellPriceDialog(controller), [owner] {
        if (owner)
            owner->resetSellPrice();
    });
}

} // namespace nft_trade

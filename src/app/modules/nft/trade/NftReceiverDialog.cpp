/*
 * Shows and edits the receiver of a send, while the text, its validity and its messages live in
 * the controller. Typing and pasting go to the controller, and its updated signal brings the
 * result back through redraw, which sets the field, the message card and the buttons. "Next"
 * copies the address, closes the dialog and then starts the send with the copy. That order
 * matters, because closing resets the receiver in the controller.
 */
#include "app/modules/nft/trade/NftReceiverDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/modules/nft/NftController.h"
#include "app/modules/nft/NftLogTag.h"
#include "app/modules/nft/NftSizes.h"
#include "core/common/Async.h"
#include "core/i18n/AppTranslation.h"
#include "core/utils/Web3Utils.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/AddressView.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;
using nft_sizes::ofHeight;

namespace nft_trade {

namespace {

// Returns the card and hands its label back through the reference `text`, so that redraw can
// change the words later. The label starts empty.
ui::MainCard *messageCard(const SvgGenImage &icon, const QColor &color, QLabel *&text, const QString &name, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *content = new QWidget(parent);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(icon.svg({.colorFilter = color, .height = ofHeight(2.2), .width = ofHeight(2.2)}, content));
    text = ui::textLabel(QString(), t.text(TextRole::bodySmall), content);
    text->setObjectName(name);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return new ui::MainCard(content, {.color = color, .margin = QMargins()}, parent);
}

} // namespace

// Every widget redraw touches must be created before the call at the end. The click and text
// handlers hold the controller by QPointer, whereas redraw uses the plain pointer and is called
// from here and from the controller's own signal.
NftReceiverDialog::NftReceiverDialog(NftController *controller, QWidget *parent)
    : NftDialogCard(QStringLiteral("Send NFT"), parent), m_controller(controller)
{
    setObjectName(QStringLiteral("nftReceiverDialog"));
    const auto &t = brevane_theme::theme();
    QVBoxLayout *column = body();
    column->addWidget(ui::textLabel(i18n::tr(QStringLiteral("from_address")), t.text(TextRole::labelMedium), this));
    column->addWidget(new ui::FromAddressView(controller->wallet().walletName,
                                              web3_wallet_backend::Utils::shortForm(controller->wallet().walletAddress, 8),
                                              QMargins(), std::nullopt, this));
    column->addWidget(ui::textLabel(i18n::tr(QStringLiteral("to_address")), t.text(TextRole::labelMedium), this));

    auto *row = new QHBoxLayout();
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("nftReceiverField"));
    m_field->setPlaceholderText(QStringLiteral("Address"));
    m_field->setFont(t.text(TextRole::bodyMedium).font());
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; padding: 6px;"
                                          " background: transparent; color: %1; }")
                               .arg(t.colorScheme.onSurface.name()));
    // Becomes null when the controller is destroyed, so input arriving after that is ignored
    // instead of reaching a dead object.
    QPointer<NftController> owner = controller;
    connect(m_field, &QLineEdit::textChanged, this, [owner](const QString &text) {
        if (owner)
            owner->onReceiverAddressChange(text);
    });
    row->addWidget(m_field, 1);
    m_paste = new ui::IconButton(AssetsImagesGen::paste.resource(), 22, t.colorScheme.primary, this);
    m_paste->setObjectName(QStringLiteral("nftReceiverPaste"));
    connect(m_paste, &QAbstractButton::clicked, this, [owner] {
        // A slot cannot await a coroutine, so the paste runs detached. Its outcome comes back
        // through the controller's update and not through a return value.
        if (owner)
            async::startDetached(owner->onPasteAddress(), kNftLogTag + QStringLiteral("Paste"));
    });
    row->addWidget(m_paste);
    column->addLayout(row);
    column->addSpacing(ofHeight(4));

    // One slot for the error or the warning card, its room kept while
    // neither shows: the dialog does not grow when one appears.
    auto *messages = new QWidget(this);
    m_messages = new QStackedLayout(messages);
    // The empty page has to stay the first one added: redraw goes back to index 0 when there is
    // neither an error nor a warning.
    m_messages->addWidget(new QWidget(messages));
    m_error = messageCard(AssetsImagesGen::exclamationCircle, t.colorScheme.error, m_errorText,
                          QStringLiteral("nftReceiverError"), messages);
    m_messages->addWidget(m_error);
    m_warning = messageCard(AssetsImagesGen::exclamationTriangle, ui::kWarningColor, m_warningText,
                            QStringLiteral("nftReceiverWarning"), messages);
    m_messages->addWidget(m_warning);
    column->addWidget(messages);

    m_next = ui::filledButton(i18n::tr(QStringLiteral("next")), t.colorScheme.primary, this);
    m_next->setObjectName(QStringLiteral("nftReceiverNext"));
    connect(m_next, &QPushButton::clicked, this, [this, owner] {
        // Validity is asked again at the click, so the send depends on the controller's present
        // state and not only on the button having been enabled at the last redraw.
        if (!owner || !owner->isReceiverValid())
            return;
        // Taken before the closing resets the field.
        const QString receiver = owner->receiverAddress();
        if (ui::OverlayEntry *entry = ui::OverlayEntry::enclosing(this))
            entry->close(); // deletes this dialog: nothing of it is used below
        // Started only after the close, as openDialog refuses a new dialog while another one is on
        // top. It gets the copied address, since the controller's own has been reset by then.
        async::startDetached(owner->onSendDialog(receiver), kNftLogTag + QStringLiteral("Send"));
    });
    column->addWidget(m_next);

    connect(controller, &Controller::updated, this, &NftReceiverDialog::redraw);
    // Brings the new widgets in line with what the controller already holds, without waiting for
    // its next update.
    redraw();
}

void NftReceiverDialog::redraw()
{
    // setText moves the cursor to the end and emits textChanged, which calls the controller again.
    // Writing only a differing text keeps the cursor in place while the user types in the middle
    // of an address, and ends the round trip once both sides agree.
    if (m_field->text() != m_controller->receiverAddress())
        m_field->setText(m_controller->receiverAddress());
    // Pasting is offered only until the address is valid; an edit that makes it invalid enables
    // the icon again.
    m_paste->setEnabled(!m_controller->isReceiverValid());
    m_errorText->setText(m_controller->receiverError());
    m_warningText->setText(m_controller->receiverWarning());
    // An error takes precedence: with both texts set, only the error card is shown.
    if (!m_controller->receiverError().isEmpty())
        m_messages->setCurrentWidget(m_error);
    else if (!m_controller->receiverWarning().isEmpty())
        m_messages->setCurrentWidget(m_warning);
    else
        m_messages->setCurrentIndex(0);
    m_next->setEnabled(m_controller->isReceiverValid());
}

// The reset is tied to the closing of the layer, so it follows "Next" and a dismissal alike. If
// the dialog is refused, the result is null and nothing is reset.
ui::OverlayEntry *openReceiverDialog(NftController *controller)
{
    QPointer<NftController> owner = controller;
    return openDialog(controller->context(), new NftReceiverDialog(controller), [owner] {
        if (owner)
            owner->resetReceiver();
    });
}

} // namespace nft_trade

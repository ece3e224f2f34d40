/*
 * Builds the send screen once and from then on mirrors its SendController. Typing, paste and Next
 * go to the controller, and each `updated` signal runs redraw, which copies the address, the error
 * and the warning back into the widgets. The amount dialog and the waiting overlay open only when
 * the controller's signals ask for them. The waiting overlay has its own link to `updated` and
 * reports its end to the controller. The constructor uses the controller at once, so one must be
 * there to be found before the view is built.
 */
#include "app/modules/send/SendView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/base/ScreenParts.h"
#include "app/modules/send/SendAmountDialog.h"
#include "app/modules/send/SendController.h"
#include "app/modules/send/TransactionLoading.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "core/i18n/AppTranslation.h"
#include "core/utils/Web3Utils.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/assets/SvgIcon.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/AddressView.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

namespace {
// A card in `color` with an icon and a text line (and what else `extra` adds).
QWidget *messageCard(const QColor &color, const SvgGenImage &icon, QLabel *text, QWidget *extra, QWidget *parent)
{
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ui::Sizes::wPx(1.5));
    row->addWidget(icon.svg({.colorFilter = color, .height = 20, .width = 20}), 0, Qt::AlignTop);
    text->setWordWrap(true);
    // The layout makes `body` the parent of the label, which the callers create without one.
    row->addWidget(text, 1);
    // Both have a stretch of 1 and would halve the row, but redraw hides one of the two, so the
    // one on show gets the whole width beside the icon.
    if (extra)
        row->addWidget(extra, 1, Qt::AlignLeft | Qt::AlignVCenter);
    return new ui::MainCard(body, {.color = color, .margin = QMargins()}, parent);
}
} // namespace

SendView::SendView() : m_controller(findController<SendController>())
{
    const auto &t = brevane_theme::theme();
    // Kept there as a QPointer, so it turns null by itself when the view is destroyed.
    m_controller->setSendContext(this);

    QWidget *middle = screen_parts::middleColumn(this);
    QVBoxLayout *column = screen_parts::columnLayout(middle);
    column->setSpacing(ui::Sizes::hPx(1));

    column->addWidget(screen_parts::chainHeader(i18n::tr(QStringLiteral("send")), m_controller->chain().chainName, middle));

    const auto label = t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface);
    column->addWidget(ui::textLabel(i18n::tr(QStringLiteral("from_address")), label, middle));
    auto *from = new ui::FromAddressView(m_controller->wallet().walletName,
                                         web3_wallet_backend::Utils::shortForm(m_controller->wallet().walletAddress, 8),
                                         QMargins(), std::nullopt, middle);
    from->setObjectName(QStringLiteral("fromAddress"));
    column->addWidget(from);

    column->addWidget(ui::textLabel(i18n::tr(QStringLiteral("to")), label, middle));
    auto *recipientRow = new QHBoxLayout();
    recipientRow->setSpacing(ui::Sizes::wPx(1));
    m_field = new QLineEdit(middle);
    m_field->setObjectName(QStringLiteral("recipientField"));
    m_field->setFont(t.text(TextRole::bodySmall).font());
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                          " border-radius: 8px; padding: 8px 10px; }"
                                          "QLineEdit:focus { border-color: %4; }")
                               .arg(t.colorScheme.surface.name(), t.colorScheme.onBackground.name(),
                                    t.colorScheme.onSurface.darker(160).name(), t.colorScheme.primary.name()));
    // Only the user's edits are forwarded; a pasted text is set by the controller.
    connect(m_field, &QLineEdit::textEdited, m_controller, &SendController::onAddressChange);
    recipientRow->addWidget(m_field, 1);
    m_paste = new ui::IconButton(AssetsImagesGen::paste.resource(), 22, t.colorScheme.primary, middle);
    m_paste->setObjectName(QStringLiteral("pasteButton"));
    // Started without waiting for it: the pasted text reaches the field later, through redraw.
    connect(m_paste, &QAbstractButton::clicked, this,
            [this] { async::startDetached(m_controller->onPaste(), QStringLiteral("Paste Recipient")); });
    recipientRow->addWidget(m_paste);
    column->addLayout(recipientRow);

    // Empty until redraw fills it; the card around it stays hidden as long as there is no error.
    m_errorText = ui::textLabel(QString(), t.text(TextRole::bodySmall).withColor(t.colorScheme.error));
    m_errorText->setObjectName(QStringLiteral("addressErrorText"));
    m_errorCard = messageCard(t.colorScheme.error, AssetsImagesGen::exclamationCircle, m_errorText, nullptr, middle);
    m_errorCard->setObjectName(QStringLiteral("addressErrorCard"));
    column->addWidget(m_errorCard);

    m_warningText = ui::textLabel(QString(), t.text(TextRole::bodySmall).withColor(ui::kWarningColor));
    m_warningText->setObjectName(QStringLiteral("addressWarningText"));
    m_lookupDots = AssetsImagesGen::waveDot.anim(ui::Sizes::hPx(2), {.repeat = true, .width = ui::Sizes::hPx(4)});
    m_lookupDots->setObjectName(QStringLiteral("lookupDots"));
    m_warningCard = messageCard(ui::kWarningColor, AssetsImagesGen::exclamationTriangle, m_warningText, m_lookupDots,
                                middle);
    m_warningCard->setObjectName(QStringLiteral("addressWarningCard"));
    column->addWidget(m_warningCard);

    // Takes the spare height, so Next stays at the bottom whether or not a card is shown above.
    column->addStretch(1);
    m_next = ui::filledButton(i18n::tr(QStringLiteral("next")), t.colorScheme.primary, middle);
    m_next->setObjectName(QStringLiteral("nextButton"));
    // Each time the amount starts again at "0".
    connect(m_next, &QPushButton::clicked, m_controller, [this] { m_controller->getAmountBS(); });
    column->addWidget(m_next);

    connect(m_controller, &SendController::updated, this, &SendView::redraw);
    connect(m_controller, &SendController::amountDialogRequested, this, &SendView::openAmountDialog);
    connect(m_controller, &SendController::waitingOverlayRequested, this, &SendView::openWaitingOverlay);
    // The request can come when no overlay is open; the pointer is null then and nothing happens.
    connect(m_controller, &SendController::waitingOverlayCloseRequested, this, [this] {
        if (m_waitingEntry)
            m_waitingEntry->close();
    });
    // The signal tells only of later changes, so the state the controller already has is drawn
    // here.
    redraw();
}

// Runs at each show, not just the first. The focus is set from the event loop, after the show has
// been handled, and with the field as the timer's context nothing runs if the field is destroyed
// before that.
void SendView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The recipient field has the focus when the screen opens.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::OtherFocusReason); });
}

void SendView::redraw()
{
    const auto &t = brevane_theme::theme();
    // Set again at each update, so a context set elsewhere in the meantime lasts only until the
    // next redraw.
    m_controller->setSendContext(this);
    // Setting the text moves the cursor to the end, so it is left alone while both agree, as they
    // do when the user types. The comparison is with the text as typed, not with recipient(): for
    // "0xab " the trimmed "0xab" would differ and take the blank away under the user's hands.
    // setText does not emit textEdited, so this does not call the controller again.
    if (m_field->text() != m_controller->addressText())
        m_field->setText(m_controller->addressText());
    const bool valid = m_controller->isAddressValid();
    m_paste->setEnabled(!valid);
    m_paste->setTint(valid ? t.colorScheme.onSurface : t.colorScheme.primary);

    m_errorText->setText(m_controller->addressError());
    m_errorCard->setVisible(!m_controller->addressError().isEmpty());

    const QString warning = m_controller->addressWarning();
    // The warning doubles as a marker. With "%" the label is emptied and hidden, the dots show,
    // and the card is visible because the string is not empty; any other text shows as it is, and
    // "" hides the card.
    const bool looking = warning == SendController::kLookupRunning;
    m_warningText->setText(looking ? QString() : warning);
    m_warningText->setVisible(!looking);
    m_lookupDots->setVisible(looking);
    m_warningCard->setVisible(!warning.isEmpty());

    // Validity alone decides: a warning, or a lookup still running, does not disable Next.
    m_next->setEnabled(valid);
}

void SendView::openAmountDialog()
{
    // One dialog at a time. An entry that still exists but is no longer open does not stop a new
    // one.
    if (m_amountEntry && m_amountEntry->isOpen())
        return;
    // Without a host around the view there is nowhere to show the dialog, and the request is
    // dropped.
    ui::OverlayHost *host = ui::OverlayHost::of(this);
    if (!host)
        return;
    m_amountEntry = host->push(new SendAmountDialog(m_controller), ui::OverlayOptions::dialog(false, true));
}

void SendView::openWaitingOverlay()
{
    ui::OverlayHost *host = ui::OverlayHost::of(this);
    if (!host)
        return;
    // The callbacks below can outlive the controller, so each checks this pointer before using it.
    QPointer<SendController> controller(m_controller);
    // Called with the outcome whose animation has ended, Confirm or Cancel; the controller then
    // decides which screen follows.
    auto *loading = new TransactionLoading(m_controller->trxStatus(), [controller](TrXStatus status) {
        if (controller)
            controller->onEnd(status);
    });
    connect(loading, &TransactionLoading::leaveRequested, m_controller, [controller] {
        if (controller)
            controller->leaveWaiting();
    });
    ui::OverlayOptions options = ui::OverlayOptions::dialog(false, false, true);
    options.barrierColor = Qt::transparent;
    m_waitingEntry = host->push(loading, options);
    // This overlay's own entry: the member may later point to another one, and `draw` must not
    // change that one's options.
    QPointer<ui::OverlayEntry> entry = m_waitingEntry;
    auto draw = [loading, controller, entry] {
        if (!controller)
            return;
        loading->setStatus(controller->trxStatus());
        loading->setNote(controller->waitingNote());
        loading->setWord(controller->followedWord());
        // A send on its way, or followed and still unmined, is a wait the
        // user may leave: the button, the back key, or a tap beside it (the
        // back arrow, Next).
        const bool leave = controller->canLeaveWaiting();
        // Worked out again at each update, because it can also be withdrawn: once the status goes
        // from Waiting to Confirm, canLeaveWaiting is false, the button disappears and neither the
        // back key nor a tap outside closes the overlay while the outcome plays.
        loading->setLeaveOffered(leave);
        if (entry) {
            entry->setDismissOnBack(leave);
            entry->setDismissOnTapOutside(leave);
        }
    };
    // `draw` holds `loading` as a bare pointer; as the connection's context, `loading` ends the
    // connection when it is destroyed.
    connect(m_controller, &SendController::updated, loading, draw);
    draw(); // in words from the start
    // Told however the entry was closed, by the controller's request or by the user.
    connect(m_waitingEntry, &ui::OverlayEntry::closed, m_controller, [controller] {
        if (controller)
            controller->onOverlayGone();
    });
}

/*
 * Shows the top-up of the node wallet that comes before a purchase, and lets the user start it,
 * wait for it or cancel it. The widgets are built once, and one redraw then derives all that is
 * visible or enabled from the flow's state. In the usual path a paying wallet is picked, "Send"
 * starts the transfer, the status icon and note follow it, and "Next" takes the place of "Send"
 * once the node wallet is funded. Button handlers only call the controller, so nothing changes on
 * screen until its next update.
 */
#include "app/modules/node/keys/TransferStep.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/flows/FollowedWait.h"
#include "app/flows/HeldCancel.h"
#include "app/flows/WriteWait.h"
#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/keys/KeyParts.h"
#include "app/modules/node/keys/NodeKeys.h"
#include "app/modules/node/rewards/RewardParts.h"
#include "app/modules/node/signin/SignInParts.h"
#include "core/common/Async.h"
#include "core/utils/Web3Utils.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/dialogs/Flickr.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/OutlinedButton.h"
#include "ui/widgets/TextLabel.h"

using node_keys::Flow;
using web3_wallet_backend::Utils;

namespace {

QLabel *stepLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(brevane_theme::theme().text(brevane_theme::TextRole::titleSmall).font());
    return l;
}

} // namespace

TransferStep::TransferStep(NodeController *controller, Flow flow, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_flow(flow)
{
    const auto &t = brevane_theme::theme();
    QPointer<NodeController> node(controller);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The content scrolls because the note, the hint, the cancel button and the shortfall card
    // come and go and change the height needed.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("transferStep"));
    // The id limits the rule to this widget; a plain background rule would be inherited by the
    // buttons and cards inside.
    content->setStyleSheet(QStringLiteral("QWidget#transferStep { background: transparent; }"));
    scroll->setWidget(content);
    outer->addWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(ui::Sizes::hPx(1));

    QWidget *warning = node_keys::errorCard(
        AssetsImagesGen::exclamationTriangle,
        QStringLiteral("Make sure you have extra BRV in your wallet to cover price fluctuation of BRVN recommended value "
                       "is 100 BRV in your wallet."),
        QStringLiteral("fluctuationWarning"), content);
    column->addWidget(warning);

    column->addWidget(stepLabel(QStringLiteral("Your Wallet"), content));
    m_selector = new QPushButton(content);
    m_selector->setObjectName(QStringLiteral("walletSelector"));
    m_selector->setIcon(QIcon(AssetsImagesGen::arrowDown.pixmap(QSize(16, 16), t.colorScheme.onSurface)));
    // The reversed direction puts the arrow icon on the right of the wallet's address.
    m_selector->setLayoutDirection(Qt::RightToLeft);
    m_selector->setMinimumHeight(ui::Sizes::hPx(4.5));
    m_selector->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 6px; padding: 0 10px; text-align: left; }"
                       "QPushButton:disabled { color: #9a9a9a; }")
            .arg(t.colorScheme.background.name(), t.colorScheme.onBackground.name(), t.colorScheme.outline.name()));
    connect(m_selector, &QPushButton::clicked, this, [node, flow] {
        if (node)
            async::startDetached(node->keys()->selectWallet(flow), kNodeLogTag + QStringLiteral("select wallet"));
    });
    column->addWidget(m_selector);

    column->addWidget(stepLabel(QStringLiteral("Transfer"), content));
    auto *amountRow = new QHBoxLayout();
    m_amount = new QLabel(content);
    m_amount->setObjectName(QStringLiteral("transferAmount"));
    m_amount->setFont(t.text(brevane_theme::TextRole::bodyLarge).font());
    amountRow->addWidget(m_amount, 1);
    // The order of the three pages is a contract: page 0 is the idle icon, 1 the spinner and 2 the
    // check mark. redraw uses the state's transferStatus as the page number and statusShown looks
    // up its names by it, so a new page means changing all three.
    m_status = new QStackedWidget(content);
    m_status->setFixedSize(ui::Sizes::hPx(3), ui::Sizes::hPx(3));
    m_status->addWidget(node_keys::svgLabel(AssetsImagesGen::duration, ui::Sizes::hPx(3), m_status));
    m_status->addWidget(new ui::Flickr(ui::Sizes::hPx(3), m_status));
    m_status->addWidget(node_keys::svgLabel(AssetsImagesGen::checkCircle, ui::Sizes::hPx(3), m_status));
    amountRow->addWidget(m_status);
    column->addLayout(amountRow);

    m_note = node_signin::errorLine(content);
    m_note->setObjectName(QStringLiteral("transferNote"));
    m_note->setWordWrap(true); // a waiting line names a transaction hash
    column->addWidget(m_note);
    m_hint = ui::textLabel(flows::WriteWait::leaveHint(node_keys::kPaymentName),
                           t.text(brevane_theme::TextRole::bodySmall).withColor(t.colorScheme.onSurface), content);
    m_hint->setObjectName(QStringLiteral("transferLeaveHint"));
    m_hint->setWordWrap(true);
    // Stays hidden until a payment is pending, as leaving the wait only means something then.
    m_hint->hide();
    column->addWidget(m_hint);
    m_cancel = ui::outlinedButton(QStringLiteral("Cancel"), AppColors::red, content);
    m_cancel->setObjectName(QStringLiteral("transferCancel"));
    connect(m_cancel, &QPushButton::clicked, this, [node, flow] {
        if (node)
            async::startDetached(node->keys()->cancelTopUp(flow), kNodeLogTag + QStringLiteral("cancel top-up"));
    });
    column->addWidget(m_cancel, 0, Qt::AlignLeft);

    m_next = node_rewards::actionButton(QStringLiteral("Next"), QStringLiteral("nextButton"), content);
    connect(m_next, &QPushButton::clicked, this, [node, flow] {
        if (node)
            node->keys()->onSendNext(flow);
    });
    column->addWidget(m_next);
    m_send = node_rewards::actionButton(QStringLiteral("Send"), QStringLiteral("sendButton"), content);
    connect(m_send, &QPushButton::clicked, this, [node, flow] {
        if (node)
            async::startDetached(node->keys()->onTransfer(flow), kNodeLogTag + QStringLiteral("key transfer"));
    });
    column->addWidget(m_send);

    m_shortfall = node_keys::errorCard(AssetsImagesGen::exclamationCircle, QString(), QStringLiteral("shortfall"), content);
    // The label is found by the name handed to errorCard just above. redraw writes to it directly,
    // so the two names must stay the same.
    m_shortfallText = m_shortfall->findChild<QLabel *>(QStringLiteral("shortfall"));
    column->addWidget(m_shortfall);
    column->addStretch(1);

    if (controller)
        connect(controller, &Controller::updated, this, &TransferStep::redraw);
    redraw();
}

QString TransferStep::statusShown() const
{
    // The name is taken from the page on display and not from the state, so it tells what the user
    // sees. An index outside the list gives an empty string.
    static const QStringList names{QStringLiteral("idle"), QStringLiteral("sending"), QStringLiteral("sent")};
    return names.value(m_status->currentIndex());
}

void TransferStep::redraw()
{
    if (!m_controller)
        return;
    const NodeKeys::State &s = m_controller->keys()->state(m_flow);
    m_selector->setVisible(s.payWallet.has_value());
    m_selector->setText(s.payWallet ? Utils::shortForm(s.payWallet->walletAddress) : QString());
    // From the tap on Send until its transfer ends, the wallet that pays is the one confirmed.
    m_selector->setEnabled(s.transferStatus == 0 && !s.sending && !s.pinAsked);
    // The 0 only stands in while the amounts are not known; the label then shows "-", and the
    // shortfall test below checks for known amounts first.
    const BigInt transfer = s.amounts ? s.amounts->transfer : BigInt(0);
    m_amount->setText(QStringLiteral("BRV: ") + (s.amounts ? node_keys::text4(transfer) : QStringLiteral("-")));
    // The status is clamped to the pages that exist: 1 shows the spinner, while a 3 would still
    // show the check mark and a -1 the idle icon.
    m_status->setCurrentIndex(qBound(0, s.transferStatus, 2));
    // Why the step cannot go on, or a transfer whose receipt is not known yet.
    m_note->setText(!s.pendingNote.isEmpty()
                        ? flows::withWord(flows::withWord(s.pendingNote, flows::cancelNote(s.waitingFor)), s.pendingWord)
                        : s.blocked);
    // A payment on its way is no error: it reads in the colour of a pending transaction.
    const auto &t = brevane_theme::theme();
    // The text and the colour follow the same test on the pending note, so a reason that blocks
    // the step is in the error colour and a payment under way is not. Keep the two conditions
    // equal.
    ui::applyTextStyle(m_note, t.text(brevane_theme::TextRole::bodySmall)
                                   .withColor(s.pendingNote.isEmpty() ? t.colorScheme.error : AppColors::appGolden));
    m_hint->setVisible(!s.pendingNote.isEmpty());
    m_cancel->setVisible(m_controller->keys()->canCancelTopUp(m_flow));
    const bool known = s.amounts.has_value();
    // At most one of the two buttons is visible. Known amounts with a funded wallet give "Next".
    // Unknown amounts give a "Send" that stays disabled unless a transfer is being waited for, and
    // during such a wait an unfunded wallet shows neither.
    m_next->setVisible(known && s.nodeWalletFunded);
    // While a top-up waits, its line names it instead of a Send that does nothing.
    m_send->setVisible(!(known && s.nodeWalletFunded) && s.waitingFor.isEmpty());
    // Once a send has begun, a second tap must not start another: the status, the sending flag and
    // the PIN question cover its stages between them.
    m_send->setEnabled(known && s.payWalletSufficient && s.transferStatus == 0 && !s.sending && !s.pinAsked);
    // A balance not read yet shows no shortfall (the note says it is unknown).
    const bool short_ = known && s.payWallet && s.payWalletBalance && transfer > *s.payWalletBalance;
    m_shortfall->setVisible(short_);
    // The test above has made sure that the wallet and its balance are both set, so they may be
    // read here. With 12.5 BRV to send and 10 in the wallet the text asks for 2.5; with exactly
    // 12.5 the card stays hidden.
    if (short_)
        m_shortfallText->setText(QStringLiteral("Please add ") + node_keys::text4(transfer - *s.payWalletBalance)
                                 + QStringLiteral(" BRV to ") + Utils::shortForm(s.payWallet->walletAddress)
                                 + QStringLiteral(" Wallet"));
}

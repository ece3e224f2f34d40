/*
 * Builds one dialog for both flows and keeps its changing texts in step with the controller. The
 * constructor lays out the fixed parts once, the QR code and the choice of plan icon among them,
 * and ends with redraw(), which fills the chips. After that each Controller::updated signal runs
 * redraw() again; it reads the flow's State from NodeKeys and changes only labels. The two steps
 * receive the same controller and flow, so both columns work on one state.
 */
#include "app/modules/node/keys/KeyDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/keys/KeyParts.h"
#include "app/modules/node/keys/NodeKeys.h"
#include "app/modules/node/keys/PurchaseStep.h"
#include "app/modules/node/keys/TransferStep.h"
#include "app/modules/node/signin/SignInParts.h"
#include "app/modules/node/wallets/NodeWalletRules.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/stepper/StepIcons.h"
#include "ui/stepper/StepperA.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/QrCodeView.h"

using node_keys::Flow;

// The controller may be null: the wallet then counts as missing, no signal is connected, and
// redraw() returns before it gives the chips a text.
KeyDialog::KeyDialog(NodeController *controller, Flow flow, QWidget *parent)
    : RewardCard(0.8, parent), m_controller(controller), m_flow(flow)
{
    const auto &t = brevane_theme::theme();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(2), ui::Sizes::wPx(2), ui::Sizes::hPx(2));
    layout->setSpacing(ui::Sizes::hPx(1));
    auto *title = node_signin::titleRow(
        flow == Flow::Buy ? QStringLiteral("Buy Node Key") : QStringLiteral("Renew Node Key"), [this] { closeLayer(); },
        this);
    // The title label is found by its object name inside the row; a row without such a label keeps
    // its own alignment.
    if (auto *label = title->findChild<QLabel *>(QStringLiteral("dialogTitle")))
        label->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto *body = new QHBoxLayout();
    body->setSpacing(ui::Sizes::wPx(1.5));
    auto *left = new QVBoxLayout();
    left->setSpacing(ui::Sizes::hPx(1));
    m_balance = node_keys::chip(QStringLiteral("balanceChip"), this);
    left->addWidget(m_balance, 0, Qt::AlignHCenter);
    // Read once, at opening: redraw() does not touch the QR code, so the address shown stays the
    // one the wallet had here.
    const std::optional<QVariantMap> wallet = controller ? controller->keys()->nodeWallet() : std::nullopt;
    // The smaller of the two measures keeps the code square and inside its column in wide and in
    // tall windows; the message shown without an address takes the same square, so the layout does
    // not shift.
    const int qrSide = qMin(ui::Sizes::wPx(28), ui::Sizes::hPx(24));
    // Only an address is offered to be paid, as in the node wallet's pane.
    if (const std::optional<QString> address = node_wallets::addressOf(wallet.value_or(QVariantMap()))) {
        m_qr = new ui::QrCodeView(*address, this);
        m_qr->setObjectName(QStringLiteral("nodeWalletQr"));
        m_qr->setFixedSize(qrSide, qrSide);
        // White whatever the theme is, because a QR code is read as dark modules on a light
        // ground.
        m_qr->setStyleSheet(QStringLiteral("background: white; border-radius: 12px;"));
        m_qr->setAutoFillBackground(true);
        QPalette palette = m_qr->palette();
        palette.setColor(QPalette::Window, Qt::white);
        m_qr->setPalette(palette);
        left->addWidget(m_qr, 0, Qt::AlignHCenter);
    } else {
        auto *invalid = new QLabel(QStringLiteral("No valid wallet address"), this);
        invalid->setObjectName(QStringLiteral("invalidAddress"));
        invalid->setAlignment(Qt::AlignCenter);
        invalid->setWordWrap(true);
        invalid->setFixedSize(qrSide, qrSide);
        left->addWidget(invalid, 0, Qt::AlignHCenter);
    }
    auto *third = new QHBoxLayout();
    third->addStretch(1);
    // Only a renewal has the icon. When buying, m_planIcon stays null, so any use of it must check
    // the flow first, as redraw() does.
    if (flow == Flow::Renew) {
        // The icon is chosen from the key type known at opening; later updates only show or hide
        // it.
        const bool lite = controller && controller->keys()->state(flow).keyType == node_keys::kLite;
        m_planIcon = node_keys::svgLabel(lite ? AssetsImagesGen::planOnSurface : AssetsImagesGen::trialIcon,
                                         ui::Sizes::hPx(3), this);
        third->addWidget(m_planIcon);
    }
    m_third = node_keys::chip(flow == Flow::Buy ? QStringLiteral("stockChip") : QStringLiteral("planChip"), this);
    third->addWidget(m_third);
    third->addStretch(1);
    left->addLayout(third);
    m_price = node_keys::chip(QStringLiteral("priceChip"), this);
    left->addWidget(m_price, 0, Qt::AlignHCenter);
    left->addWidget(node_keys::errorCard(AssetsImagesGen::exclamationCircle,
                                         QStringLiteral("Do not close app after process start"),
                                         QStringLiteral("closeWarning"), this));
    left->addStretch(1);
    body->addLayout(left, 2);

    auto *divider = new QFrame(this);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(t.colorScheme.primary.name()));
    body->addWidget(divider);

    // Both steps are created without a parent and are then handed to the stepper.
    m_transfer = new TransferStep(controller, flow);
    m_purchase = new PurchaseStep(controller, flow);
    ui::StepperAOptions options;
    // No side margins: both steps fit the bar without scrolling it.
    options.margin = QMargins(0, 5, 0, 5);
    options.padding = QMargins(0, 5, 0, 5);
    // One entry for each page, in the order of the list given to the stepper below: "Send" belongs
    // to m_transfer and "Buy" to m_purchase.
    options.customSteps = {{ui::step_icons::roundedSend(), QStringLiteral("Send")},
                           {ui::step_icons::roundedKey(), QStringLiteral("Buy")}};
    m_stepper = new ui::StepperA({m_transfer, m_purchase}, options, this);
    m_stepper->setObjectName(QStringLiteral("keyStepper"));
    body->addWidget(m_stepper, 3);
    // A layout cannot be given a height itself, so the body goes into a widget whose height is
    // fixed.
    auto *bodyBox = new QWidget(this);
    bodyBox->setLayout(body);
    bodyBox->setFixedHeight(ui::Sizes::hPx(62));
    layout->addWidget(bodyBox);

    // With the dialog as the receiver, Qt drops the connection when the dialog is destroyed.
    if (controller)
        connect(controller, &Controller::updated, this, &KeyDialog::redraw);
    // Must come after the chips and the icon are made, since redraw() uses their pointers without
    // checking them.
    redraw();
}

void KeyDialog::redraw()
{
    // The QPointer turns null when the controller is destroyed, so a dialog that outlives it keeps
    // its last texts.
    if (!m_controller)
        return;
    NodeKeys *keys = m_controller->keys();
    const NodeKeys::State &s = keys->state(m_flow);
    // The figures the amounts are sized on: the node wallet's balance as the
    // chain last gave it, and the chosen plan's price of the newest update.
    m_balance->setText(QStringLiteral("BRV: ") + node_wallets::heldText(keys->nodeBalance(m_flow)));
    // Points into s.prices and is valid only while that list is unchanged; null before the first
    // answer and when no plan has the chosen name.
    const node_keys::Plan *plan = node_keys::planNamed(s.prices, s.keyType);
    const QVariantMap fields = plan ? plan->fields : QVariantMap();
    if (m_flow == Flow::Buy)
        m_third->setText(QStringLiteral("Stock: ") + s.planStock);
    else
        m_third->setText(s.keyType);
    // A key without a plan (or a payment shown before one was chosen) shows none.
    m_third->setVisible(!s.keyType.isEmpty());
    // The icon follows the chip's visibility, so it never stands alone without a plan's name.
    if (m_flow == Flow::Renew)
        m_planIcon->setVisible(!s.keyType.isEmpty());
    // The BRV price comes from the state and the dollars from the plan's fields, so each can be
    // missing alone. With a price of 12.5 and a "usd" of 19.99 the chip reads "Price: 12.5000 BRV
    // ($19.99)"; with neither it reads "Price: - BRV ($0)".
    m_price->setText(QStringLiteral("Price: ") + (s.planPrice ? node_keys::text4(*s.planPrice) : QStringLiteral("-"))
                     + QStringLiteral(" BRV ($") + node_keys::usdText(fields.value(node_keys::usdKey(m_flow)))
                     + QStringLiteral(")"));
}

/*
 * Draws the password and captcha step for both buying and renewing a key; the flow given at
 * construction picks the texts and which state is read. What the user types goes straight to the
 * controller, and each update writes the controller's state back into the fields, so the state and
 * not the widgets holds the form. The action button only asks the controller to submit; progress
 * then comes back through the busy flag.
 */
#include "app/modules/node/keys/PurchaseStep.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/keys/NodeKeys.h"
#include "app/modules/node/rewards/RewardParts.h"
#include "app/modules/node/signin/CaptchaBox.h"
#include "app/modules/node/signin/SignInParts.h"
#include "core/common/Async.h"
#include "ui/dialogs/Flickr.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

using node_keys::Flow;
using node_signin::showText;

PurchaseStep::PurchaseStep(NodeController *controller, Flow flow, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_flow(flow)
{
    const auto &t = brevane_theme::theme();
    QPointer<NodeController> node(controller);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(ui::Sizes::hPx(1.2));
    auto *title = new QLabel(flow == Flow::Buy ? QStringLiteral("Buy Key") : QStringLiteral("Renew Key"), this);
    title->setObjectName(QStringLiteral("stepTitle"));
    title->setFont(t.text(brevane_theme::TextRole::titleMedium).font());
    column->addWidget(title);

    m_password = node_rewards::passwordField(QStringLiteral("Wallet Password"), QStringLiteral("keyPassword"), this);
    // textEdited fires for the user's typing but not for text set by code, so writing the state
    // back into the field in redraw does not report it to the controller as a new edit.
    connect(m_password, &QLineEdit::textEdited, this, [node, flow](const QString &text) {
        if (node)
            node->keys()->onKeyPassChange(flow, text);
    });
    // The paste icon only tells the controller; the field takes whatever password the state holds
    // at the next redraw.
    column->addWidget(node_rewards::withPaste(
        m_password,
        [node, flow] {
            if (node)
                async::startDetached(node->keys()->onKeyPassPaste(flow), kNodeLogTag + QStringLiteral("paste"));
        },
        this));

    m_captchaBox = new node_signin::CaptchaBox(
        [node] {
            if (node)
                node->keys()->refreshCaptcha();
        },
        this);
    column->addWidget(m_captchaBox);
    m_captcha = node_signin::textField(QStringLiteral("Enter Captcha"), QStringLiteral("keyCaptcha"), this);
    connect(m_captcha, &QLineEdit::textEdited, this, [node, flow](const QString &text) {
        if (node)
            node->keys()->onKeyCaptchaChange(flow, text);
    });
    column->addWidget(m_captcha);
    m_message = node_signin::errorLine(this);
    m_message->setObjectName(QStringLiteral("keyMessage"));
    // The height is fixed so that a message coming or going does not move the button below it.
    m_message->setFixedHeight(ui::Sizes::hPx(3));
    column->addWidget(m_message);

    m_action = node_rewards::actionButton(flow == Flow::Buy ? QStringLiteral("Buy") : QStringLiteral("Renew"),
                                          QStringLiteral("keyActionButton"), this);
    connect(m_action, &QPushButton::clicked, this, [node, flow] {
        if (node)
            node->keys()->submitPurchase(flow);
    });
    column->addWidget(m_action);
    m_held = ui::noteLabel(brevane_theme::theme().text(brevane_theme::TextRole::bodySmall).withColor(AppColors::appGolden),
                           QStringLiteral("keyHeldNotice"), this);
    column->addWidget(m_held);
    column->addStretch(1);

    // The busy layer over the step while the request runs.
    m_busy = new QWidget(this);
    m_busy->setObjectName(QStringLiteral("busyLayer"));
    m_busy->setAttribute(Qt::WA_StyledBackground);
    // The rule names the layer's id so that the dark background is not repeated on the spinner
    // inside it.
    m_busy->setStyleSheet(QStringLiteral("QWidget#busyLayer { background: rgba(0, 0, 0, 120); }"));
    auto *busyLayout = new QVBoxLayout(m_busy);
    busyLayout->addWidget(new ui::Flickr(ui::Sizes::hPx(5), m_busy), 0, Qt::AlignCenter);
    // Hidden here as well as in redraw, since redraw returns early when there is no controller.
    m_busy->hide();

    if (controller)
        connect(controller, &Controller::updated, this, &PurchaseStep::redraw);
    redraw();
}

void PurchaseStep::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The busy layer is in no layout, so it has to be stretched over the step by hand at each
    // resize.
    m_busy->setGeometry(rect());
}

void PurchaseStep::redraw()
{
    if (!m_controller)
        return;
    // Password, captcha answer and busy flag are kept for each flow, while the captcha image below
    // is asked for without a flow and so is shared.
    const NodeKeys::State &s = m_controller->keys()->state(m_flow);
    showText(m_password, s.purchase.password);
    showText(m_captcha, s.purchase.captcha);
    m_captchaBox->show(m_controller->captchaLoaded(), m_controller->captchaImage(), m_controller->captchaError());
    // Only the renew step has the message line.
    m_message->setText(m_flow == Flow::Renew ? s.purchase.error : QString());
    const QString held = m_controller->keys()->keyHeldNote();
    ui::showNote(m_held, held);
    // A correctly filled form is not enough: a running request, an open PIN question or a held
    // purchase each turns the button off. In the last case the note above it is the same text that
    // was tested here.
    m_action->setEnabled(s.purchase.valid && !s.busy && !s.pinAsked && held.isEmpty());
    m_busy->setVisible(s.busy);
    // On top of its siblings the layer takes the mouse clicks meant for the fields and the button.
    if (s.busy)
        m_busy->raise();
}

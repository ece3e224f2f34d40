/*
 * Builds the card that shows a new wallet's password and keeps it in step with NodeController. The
 * dialog keeps no password or agreement state of its own: clicks go to the controller, and its
 * updated signal runs redraw(), which writes the text, the tick and the state of "Close" back into
 * the widgets. The constructor ends with one redraw() so the card is filled before any signal
 * arrives.
 */
#include "app/modules/node/account/PasswordDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/node/NodeController.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"

namespace node_account {

using brevane_theme::TextRole;

PasswordDialog::PasswordDialog(NodeController *controller, QWidget *parent)
    : ui::DialogCard(parent), m_controller(controller)
{
    const auto &t = brevane_theme::theme();
    // 44 % of the recorded width, rounded: 1000 gives 440.
    setFixedWidth(qRound(ui::Sizes::recorded().width() * 0.44));
    // The click handlers capture this guarded pointer, so a click after the controller is gone
    // does nothing.
    QPointer<NodeController> node(controller);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(ui::Sizes::wPx(2.5), ui::Sizes::hPx(2.5), ui::Sizes::wPx(2.5), ui::Sizes::hPx(2.5));
    layout->setSpacing(ui::Sizes::hPx(1.5));

    auto *icon = new ui::IconButton(AssetsImagesGen::exclamationCircle.resource(), ui::Sizes::hPx(5), ui::kWarningColor,
                                    this);
    icon->setFocusPolicy(Qt::NoFocus);
    // The icon is a button used as a picture: it takes no focus and lets mouse events through.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = ui::textLabel(QStringLiteral("Wallet Password"), t.text(TextRole::titleLarge), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(title, 0, Qt::AlignHCenter);

    auto *passwordRow = new QWidget(this);
    auto *row = new QHBoxLayout(passwordRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_password = ui::textLabel(QString(), t.text(TextRole::titleMedium), passwordRow);
    m_password->setObjectName(QStringLiteral("passwordText"));
    // The text cannot be selected, so copying goes through the button below and with it through
    // the controller's copyPassword().
    m_password->setTextInteractionFlags(Qt::NoTextInteraction);
    auto *card = new ui::MainCard(m_password, {.margin = QMargins()}, passwordRow);
    row->addWidget(card, 1);
    m_copy = new ui::IconButton(AssetsImagesGen::copy.resource(), 22, t.colorScheme.primary, passwordRow);
    m_copy->setObjectName(QStringLiteral("copyPassword"));
    connect(m_copy, &QAbstractButton::clicked, this, [node] {
        if (node)
            node->copyPassword();
    });
    row->addWidget(m_copy, 0, Qt::AlignVCenter);
    layout->addWidget(passwordRow);

    layout->addWidget(ui::textLabel(QStringLiteral("Note:"), t.text(TextRole::titleSmall), this));
    auto *note = ui::textLabel(
        QStringLiteral(
            "View the full password in your Email. Save it in a secure location as you won't be able to access it again."),
        t.text(TextRole::bodyMedium).withColor(t.colorScheme.onSurface), this);
    note->setWordWrap(true);
    layout->addWidget(note);

    // The row as a whole is the tap target, text included; a tap changes only the controller's
    // flag.
    m_agreeRow = new ui::TapArea(
        [node] {
            if (node)
                node->togglePasswordAgreed();
        },
        this);
    m_agreeRow->setObjectName(QStringLiteral("agreeRow"));
    m_agreeRow->setCursor(Qt::PointingHandCursor);
    auto *agree = new QHBoxLayout(m_agreeRow);
    agree->setContentsMargins(0, 0, 0, 0);
    m_tick = new QCheckBox(m_agreeRow);
    // The box must not toggle itself, or it could show a state the controller does not have. Mouse
    // events fall through to the row, and without focus the keyboard does not reach it.
    m_tick->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tick->setFocusPolicy(Qt::NoFocus);
    agree->addWidget(m_tick, 0, Qt::AlignTop);
    auto *agreeText = ui::textLabel(
        QStringLiteral("Please ensure you securely store your password provided by Brevane Network as we do not store "
                       "or have the capability to recover it."),
        t.text(TextRole::bodySmall), m_agreeRow);
    agreeText->setWordWrap(true);
    agree->addWidget(agreeText, 1);
    layout->addWidget(m_agreeRow);

    m_close = ui::filledButton(QStringLiteral("Close"), t.colorScheme.primary, this);
    m_close->setObjectName(QStringLiteral("closePassword"));
    // The card is not closed here; the controller is asked to do it.
    connect(m_close, &QPushButton::clicked, this, [node] {
        if (node)
            node->closePasswordDialog();
    });
    layout->addWidget(m_close);

    if (controller)
        connect(controller, &Controller::updated, this, &PasswordDialog::redraw);
    // Must stay after the widgets are created, since it writes to the password label, the tick and
    // "Close".
    redraw();
}

void PasswordDialog::redraw()
{
    // With the controller gone, the card keeps what was last drawn.
    if (!m_controller)
        return;
    m_password->setText(m_controller->shownPassword());
    m_tick->setChecked(m_controller->passwordAgreed());
    // The same flag sets the tick and this button, so unticking the row disables "Close" again.
    m_close->setEnabled(m_controller->passwordAgreed());
}

} // namespace node_account

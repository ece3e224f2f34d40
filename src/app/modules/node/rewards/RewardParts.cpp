/*
 * Builds the shared widgets of the rewards dialogs from the theme's primary colour and the app's
 * size units. The row builders take over widgets made elsewhere and return a new row, which the
 * caller puts into its own layout.
 */
#include "app/modules/node/rewards/RewardParts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "app/modules/node/signin/SignInParts.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/OutlinedButton.h"

namespace node_rewards {

RewardCard::RewardCard(double widthShare, QWidget *parent) : ui::DialogCard(parent)
{
    // The width is fixed once, at construction: a share of 0.44 of a recorded width of 1000 gives
    // 440.
    setFixedWidth(qRound(ui::Sizes::recorded().width() * widthShare));
}

QWidget *withPaste(QLineEdit *field, std::function<void()> onPaste, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The field now belongs to the row and is destroyed with it.
    field->setParent(row);
    layout->addWidget(field, 1);
    auto *paste = new ui::IconButton(AssetsImagesGen::paste.resource(), 22, brevane_theme::theme().colorScheme.primary, row);
    // Derived from the field's object name, so that name must be set before this call:
    // "referralCode" gives "paste_referralCode".
    paste->setObjectName(QStringLiteral("paste_") + field->objectName());
    QObject::connect(paste, &QAbstractButton::clicked, row, [onPaste] { onPaste(); });
    layout->addWidget(paste, 0, Qt::AlignVCenter);
    return row;
}

QLineEdit *passwordField(const QString &hint, const QString &name, QWidget *parent)
{
    QLineEdit *field = node_signin::textField(hint, name, parent);
    // Only the display is masked; text() still returns what was typed.
    field->setEchoMode(QLineEdit::Password);
    return field;
}

QWidget *buttonRow(QPushButton *left, QPushButton *right, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ui::Sizes::wPx(2));
    left->setParent(row);
    right->setParent(row);
    // Equal stretch factors share the row's width evenly between the buttons, whatever their
    // captions.
    layout->addWidget(left, 1);
    layout->addWidget(right, 1);
    return row;
}

QPushButton *outlinedButton(const QString &text, const QString &name, QWidget *parent)
{
    QPushButton *button = ui::outlinedButton(text, brevane_theme::theme().colorScheme.primary, parent);
    button->setObjectName(name);
    button->setMinimumHeight(ui::Sizes::hPx(4.5));
    return button;
}

QPushButton *actionButton(const QString &text, const QString &name, QWidget *parent)
{
    QPushButton *button = ui::filledButton(text, brevane_theme::theme().colorScheme.primary, parent);
    button->setObjectName(name);
    return button;
}

} // namespace node_rewards

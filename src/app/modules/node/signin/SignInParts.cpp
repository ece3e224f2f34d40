/*
 * Builds the widgets that the sign-in dialogs are put together from, styled from the theme and
 * given object names. dialogColumn() is the starting point: it lays out the card and puts
 * titleRow() first, and the caller then adds its own rows to the returned layout.
 */
#include "app/modules/node/signin/SignInParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/TextLabel.h"

namespace node_signin {

using brevane_theme::TextRole;

SignInCard::SignInCard(QWidget *parent) : ui::DialogCard(parent)
{
    // Worked out once, when the card is made: a recorded width of 1280 gives 563.2, rounded to 563
    // pixels.
    setFixedWidth(qRound(ui::Sizes::recorded().width() * 0.44));
}

QWidget *titleRow(const QString &title, std::function<void()> onClose, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = ui::textLabel(title, t.text(TextRole::titleLarge), row);
    label->setObjectName(QStringLiteral("dialogTitle"));
    // The stretch of 1 gives the title all the spare width, which keeps the cross at the right
    // edge.
    layout->addWidget(label, 1);
    auto *close = new ui::IconButton(AssetsImagesGen::clear.resource(), 20, t.colorScheme.onSurface, row);
    close->setObjectName(QStringLiteral("closeButton"));
    // The lambda holds its own copy of `onClose` and calls it without a check, so titleRow() must
    // be handed a function that is not empty.
    QObject::connect(close, &QAbstractButton::clicked, row, [onClose] { onClose(); });
    layout->addWidget(close, 0, Qt::AlignVCenter);
    return row;
}

QVBoxLayout *dialogColumn(ui::DialogCard *card, const QString &title, double spacing, std::function<void()> onClose)
{
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(ui::Sizes::wPx(2.5), ui::Sizes::hPx(2.5), ui::Sizes::wPx(2.5), ui::Sizes::hPx(2.5));
    layout->setSpacing(ui::Sizes::hPx(spacing));
    // orCloseLayer() settles the case of an empty `onClose` before titleRow() gets it.
    layout->addWidget(titleRow(title, card->orCloseLayer(std::move(onClose)), card));
    return layout;
}

QLineEdit *textField(const QString &hint, const QString &name, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setFont(t.text(TextRole::bodyLarge).font());
    field->setMinimumHeight(ui::Sizes::hPx(4.5));
    // The colours are written into the style sheet as text here, so the field keeps them until a
    // new sheet is set.
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 6px; padding: 0 10px; }")
            .arg(t.colorScheme.background.name(), t.colorScheme.onBackground.name(), t.colorScheme.outline.name()));
    return field;
}

QLabel *errorLine(QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *label = ui::textLabel(QString(), t.text(TextRole::bodySmall).withColor(t.colorScheme.error), parent);
    label->setObjectName(QStringLiteral("errorLine"));
    return label;
}

QPushButton *submitButton(QWidget *parent)
{
    auto *button = ui::filledButton(QStringLiteral("Submit"), brevane_theme::theme().colorScheme.primary, parent);
    button->setObjectName(QStringLiteral("submitButton"));
    return button;
}

void showText(QLineEdit *field, const QString &text)
{
    // setText() puts the cursor at the end, so calling it on every redraw would disturb someone
    // typing in the middle of the text.
    if (field->text() != text)
        field->setText(text);
}

} // namespace node_signin

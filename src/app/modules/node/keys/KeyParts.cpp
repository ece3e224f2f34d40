/*
 * Builds small themed widgets from the colours and fonts in force when they are made; a later
 * theme change does not restyle them. The error card draws its icon through svgLabel().
 */
#include "app/modules/node/keys/KeyParts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include "ui/assets/AssetGen.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"

namespace node_keys {

QLabel *chip(const QString &name, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // chips show the service's prices
    // The caller's name lets the chip be found with findChild().
    label->setObjectName(name);
    label->setFont(t.text(brevane_theme::TextRole::bodyMedium).font());
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 12px; padding: 4px 12px; }")
                             .arg(t.colorScheme.surface.name(), t.colorScheme.onSurface.name()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget *errorCard(const SvgGenImage &icon, const QString &text, const QString &name, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *card = new QFrame(parent);
    card->setObjectName(name + QStringLiteral("Card"));
    // The border is tied to the card's own object name. QLabel derives from QFrame, so a plain
    // "QFrame" selector would frame the icon and the text too. For the name "closeWarning" the
    // selector is "QFrame#closeWarningCard", which is why `name` must also be valid as a style
    // sheet identifier.
    card->setStyleSheet(
        QStringLiteral("QFrame#%1Card { border: 1px solid %2; border-radius: 8px; }").arg(name, t.colorScheme.error.name()));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(8, 6, 8, 6);
    row->addWidget(svgLabel(icon, ui::Sizes::hPx(2.6), card), 0, Qt::AlignTop);
    auto *label = new QLabel(card);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setFont(t.text(brevane_theme::TextRole::bodySmall).font());
    label->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(t.colorScheme.error.name()));
    row->addWidget(label, 1);
    return card;
}

QLabel *svgLabel(const SvgGenImage &icon, int side, QWidget *parent, std::optional<QColor> tint)
{
    auto *label = new QLabel(parent);
    label->setPixmap(icon.pixmap(QSize(side, side), tint, 2.0));
    // The fixed size together with scaled contents makes the icon fill exactly side by side,
    // whatever pixel size the pixmap has.
    label->setFixedSize(side, side);
    label->setScaledContents(true);
    label->setStyleSheet(QStringLiteral("border: none;"));
    return label;
}

} // namespace node_keys

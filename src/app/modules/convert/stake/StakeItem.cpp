/*
 * Lays out one product card in a single pass of the constructor: the icon and title row with the
 * selection mark, then a small heading and two labelled figures from the helper methods. No child
 * widget is kept in a member and nothing here updates the card later, so a new figure or selection
 * is shown by building another card. Both figures follow one rule: a value that is present is
 * shown as given, and a missing one is drawn by ui::unreadValue.
 */
#include "app/modules/convert/stake/StakeItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/modules/convert/stake/StakeLines.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/CachedImage.h"
#include "ui/widgets/ReadNote.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

// notRead only matters for a figure whose optional is empty, where it is passed on to choose the
// unread text. A figure with a value ignores it, so one line can show its number while the other
// is still unread.
StakeItem::StakeItem(QString iconUrl, QString ticker, std::optional<QString> lockedAmount,
                     std::optional<QString> lockedPercent, bool notRead, bool isSelected, std::function<void()> onTap,
                     QWidget *parent)
    : ui::TapArea(std::move(onTap), parent)
{
    const auto &t = brevane_theme::theme();
    setObjectName(ticker + QStringLiteral("StakeItem"));
    // A QWidget subclass may not paint its style sheet background without this attribute, and the
    // card would lose its colour and rounded corners.
    setAttribute(Qt::WA_StyledBackground);
    // The selector names the class, so the background and radius do not spread to the labels
    // inside the card.
    setStyleSheet(QStringLiteral("StakeItem { background: %1; border-radius: 12px; }").arg(t.colorScheme.surface.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ui::Sizes::wPx(2.5), ui::Sizes::hPx(1.5), ui::Sizes::wPx(2.5), ui::Sizes::hPx(1.5));
    column->setSpacing(ui::Sizes::hPx(1));

    auto *top = new QHBoxLayout();
    top->setSpacing(ui::Sizes::wPx(1.5));
    const int icon = ui::Sizes::hPx(4);
    top->addWidget(CachedImage::coinIcon(iconUrl, ticker, icon, icon, std::nullopt, this));
    auto *names = new QVBoxLayout();
    names->setSpacing(0);
    names->addWidget(ui::textLabel(ticker + QStringLiteral(" Stake"), t.text(TextRole::titleSmall), this));
    names->addWidget(ui::textLabel(QStringLiteral("Payout reward every month"),
                                   t.text(TextRole::labelSmall).withColor(t.colorScheme.onSurface), this));
    top->addLayout(names, 1);
    auto *mark = new QLabel(isSelected ? QStringLiteral("✓") : QString(), this);
    mark->setObjectName(QStringLiteral("selectionMark"));
    mark->setAlignment(Qt::AlignCenter);
    mark->setFixedSize(ui::Sizes::hPx(2.2), ui::Sizes::hPx(2.2));
    // Both states keep the fixed size set above, so selecting a card does not shift the text
    // beside the mark.
    mark->setStyleSheet(
        isSelected ? QStringLiteral("background: %1; color: %2; border-radius: 4px; font-weight: bold;")
                         .arg(t.colorScheme.primary.name(), t.colorScheme.surface.name())
                   : QStringLiteral("border: 2px solid %1; border-radius: 4px;").arg(t.colorScheme.onSurface.name()));
    top->addWidget(mark, 0, Qt::AlignTop);
    column->addLayout(top);

    column->addWidget(heading());
    column->addWidget(keyValueAmount(lockedAmount, ticker, notRead));
    column->addWidget(keyValue(lockedPercent, notRead));
}

QWidget *StakeItem::heading()
{
    const auto &t = brevane_theme::theme();
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, ui::Sizes::hPx(0.5), 0, 0);
    layout->setSpacing(ui::Sizes::wPx(0.8));
    layout->addWidget(ui::textLabel(QStringLiteral("Stake Stats"), t.text(TextRole::labelLarge), row));
    layout->addWidget(AssetsImagesGen::infoCircle.svg({.colorFilter = t.colorScheme.onSurface, .height = 14, .width = 14}));
    layout->addStretch(1);
    return row;
}

// The layout has no spacing; the gap is the space put before the ticker, so "12" and "BRV" read as
// "12 BRV". Without an amount the ticker is left out too, and no unit stands beside the unread
// text.
QWidget *StakeItem::keyValueAmount(const std::optional<QString> &lockedAmount, const QString &ticker, bool notRead)
{
    const auto &t = brevane_theme::theme();
    auto *value = new QWidget(this);
    auto *layout = new QHBoxLayout(value);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto style = t.text(TextRole::bodySmall);
    if (lockedAmount) {
        layout->addWidget(ui::CUtil::fixedAmountView(
            *lockedAmount, t.text(TextRole::labelSmall).withColor(t.colorScheme.primary), style, value));
        layout->addWidget(ui::textLabel(QLatin1Char(' ') + ticker, style, value));
    } else {
        layout->addWidget(ui::unreadValue(notRead, style, value));
    }
    value->setObjectName(QStringLiteral("lockedAmount"));
    return stake_lines::labelledLine(QStringLiteral("Total Locked Amount"), value, this);
}

QWidget *StakeItem::keyValue(const std::optional<QString> &lockedPercent, bool notRead)
{
    const auto &t = brevane_theme::theme();
    const auto style = t.text(TextRole::bodySmall);
    QWidget *value = lockedPercent ? static_cast<QWidget *>(ui::textLabel(*lockedPercent, style, this))
                                   : ui::unreadValue(notRead, style, this);
    value->setObjectName(QStringLiteral("lockedPercent"));
    return stake_lines::labelledLine(QStringLiteral("Total Percentage Locked"), value, this);
}

/*
 * Small builders that read the current theme when called and return a widget parented to the one
 * passed in, so the caller only has to place it in a layout. They keep no state; colours are fixed
 * at build time, and a widget built earlier does not follow a later theme change through this
 * code.
 */
#include "app/modules/convert/stake/StakeLines.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QWidget>

#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/FilledBox.h"
#include "ui/widgets/LabelledRow.h"
#include "ui/widgets/TextLabel.h"

namespace stake_lines {

using brevane_theme::TextRole;

QWidget *surfaceCard(const QString &name, int radius, QWidget *parent)
{
    auto *card = new ui::FilledBox(brevane_theme::theme().colorScheme.surface, radius, parent);
    card->setObjectName(name);
    return card;
}

QWidget *fadingDivider(QWidget *parent)
{
    QColor solid = brevane_theme::theme().colorScheme.onSurface;
    // The same colour with alpha 0, so only the opacity changes along the line and not the hue.
    QColor clear = solid;
    clear.setAlpha(0);
    // Across the divider's own width, whatever it is laid out to.
    QLinearGradient fade(0, 0, 1, 0);
    // Makes the coordinates above fractions of the painted shape: on a divider 300 pixels wide the
    // solid middle stop falls at 150. In the default mode the whole fade would be squeezed into
    // the first pixel.
    fade.setCoordinateMode(QGradient::ObjectBoundingMode);
    fade.setColorAt(0, clear);
    fade.setColorAt(0.5, solid);
    fade.setColorAt(1, clear);
    auto *divider = new ui::FilledBox(fade, 0, parent);
    divider->setObjectName(QStringLiteral("fadingDivider"));
    divider->setFixedHeight(1);
    divider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return divider;
}

QWidget *amountWithTicker(const QString &amount, const QString &ticker, QWidget *parent, TextRole role)
{
    const auto &t = brevane_theme::theme();
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const auto style = t.text(role);
    // Both at the bottom, as the amount's own labels are: in a row taller
    // than the text the ticker keeps the amount's baseline.
    row->addWidget(
        ui::CUtil::fixedAmountView(amount, t.text(TextRole::labelSmall).withColor(t.colorScheme.primary), style, box), 0,
        Qt::AlignBottom);
    row->addWidget(ui::textLabel(QLatin1Char(' ') + ticker, style, box), 0, Qt::AlignBottom);
    return box;
}

QWidget *labelledLine(const QString &label, QWidget *value, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    return ui::labelledRow(label, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), {value}, parent);
}

} // namespace stake_lines

#include "app/modules/convert/stake/StakeLines.h"

#include <QHBoxLayout>
#include <QWidget>

#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/LabelledRow.h"
#include "ui/widgets/TextLabel.h"

namespace stake_lines {

using brevane_theme::TextRole;

QWidget *amountWithTicker(const QString &amount, const QString &ticker, QWidget *parent, TextRole role)
{
    const auto &t = brevane_theme::theme();
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const auto style = t.text(role);
    row->addWidget(
        ui::CUtil::fixedAmountView(amount, t.text(TextRole::labelSmall).withColor(t.colorScheme.primary), style, box));
    row->addWidget(ui::textLabel(QLatin1Char(' ') + ticker, style, box));
    return box;
}

QWidget *labelledLine(const QString &label, QWidget *value, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    return ui::labelledRow(label, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), {value}, parent);
}

} // namespace stake_lines

#pragma once
// Lines the stake tab's views share: an amount with its ticker, a label at
// the start of a row with its value at the end, and the fading divider.
#include <QString>

#include "ui/theme/Typography.h"

class QWidget;

namespace stake_lines {

// `amount` in the primary colour's small label font, then " <ticker>", both in `role`'s text.
QWidget *amountWithTicker(const QString &amount, const QString &ticker, QWidget *parent,
                          brevane_theme::TextRole role = brevane_theme::TextRole::bodySmall);
// `label` at the start, `value` at the end.
QWidget *labelledLine(const QString &label, QWidget *value, QWidget *parent);
// A thin line in the on-surface colour that fades out towards both ends.
QWidget *fadingDivider(QWidget *parent);
// A card painted in the theme's surface colour with rounded corners (no
// style sheet: a list makes many of them while it scrolls).
QWidget *surfaceCard(const QString &name, int radius, QWidget *parent);

} // namespace stake_lines

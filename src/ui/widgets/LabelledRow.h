#pragma once
// One line of a figure box: the label on the left, a flexible gap, then the
// value widgets on the right. Stake cards, the mint dialog and the NFT
// confirmation build their figures from it.
#include <QList>
#include <QString>

#include "ui/theme/Typography.h"

class QWidget;

namespace ui {

// The values are moved into the row (it becomes their parent).
QWidget *labelledRow(const QString &label, const brevane_theme::TextStyle &style, const QList<QWidget *> &values,
                     QWidget *parent);

} // namespace ui

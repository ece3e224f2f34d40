/*
 * Lays a text label and the caller's widgets out in one horizontal row without margins.
 */
#include "ui/widgets/LabelledRow.h"

#include <QHBoxLayout>
#include <QWidget>

#include "ui/widgets/TextLabel.h"

namespace ui {

QWidget *labelledRow(const QString &label, const brevane_theme::TextStyle &style, const QList<QWidget *> &values,
                     QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textLabel(label, style, row));
    layout->addStretch(1);
    // Added in list order, left to right; an empty list leaves just the label.
    for (QWidget *value : values)
        layout->addWidget(value);
    return row;
}

} // namespace ui

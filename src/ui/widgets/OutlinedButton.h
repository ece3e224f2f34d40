#pragma once
// The framed push button of cards and dialogs: label and 1 px frame in
// `color` on no fill, tinted when hovered or pressed, grey while disabled.
// Sized to its label, at least 3.2 %h high.
#include <QColor>
#include <QString>

class QPushButton;
class QWidget;

namespace ui {

QPushButton *outlinedButton(const QString &text, const QColor &color, QWidget *parent = nullptr);

} // namespace ui

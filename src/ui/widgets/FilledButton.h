#pragma once
// The wide, filled push button of dialogs and screens: white label on `fill`,
// lighter when hovered and darker when pressed.
#include <QColor>
#include <QString>

class QPushButton;
class QWidget;

namespace ui {

QPushButton *filledButton(const QString &text, const QColor &fill, QWidget *parent = nullptr);

} // namespace ui

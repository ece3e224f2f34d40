#pragma once
// A text link: a flat, borderless button in the primary colour, underlined
// while hovered.
#include <QMargins>
#include <QString>

class QFont;
class QPushButton;
class QWidget;

namespace ui {

QPushButton *linkButton(const QString &text, const QFont &font, QMargins padding, QWidget *parent);

} // namespace ui

#pragma once
// A label of plain text drawn in a text style's font and colour: the one way
// screens and elements make their texts.
#include <QString>

#include "ui/theme/Typography.h"

class QLabel;
class QWidget;

namespace ui {

QLabel *textLabel(const QString &text, const brevane_theme::TextStyle &style, QWidget *parent = nullptr);

} // namespace ui

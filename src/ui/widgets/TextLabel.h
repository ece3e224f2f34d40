#pragma once
// A label of plain text drawn in a text style's font and colour: the one way
// screens and elements make their texts.
#include <QString>

#include "ui/theme/Typography.h"

class QLabel;
class QWidget;

namespace ui {

QLabel *textLabel(const QString &text, const brevane_theme::TextStyle &style, QWidget *parent = nullptr);
// Gives an existing label the style's font and colour.
void applyTextStyle(QLabel *label, const brevane_theme::TextStyle &style);
// Keeps the label's text on one line within `room` pixels: its font's pixel
// size goes down from `largestPx` until the text fits, or to `smallestPx`.
void shrinkToFit(QLabel *label, int largestPx, int smallestPx, int room);

} // namespace ui

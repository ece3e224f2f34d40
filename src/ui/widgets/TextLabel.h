#pragma once
// A label of plain text drawn in a text style's font and colour: the one way
// screens and elements make their texts.
#include <QString>
#include <Qt>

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
// A note that is shown only while it has a text (a held form's notice, a
// wait's last word): word wrapped, named `objectName`, hidden until
// showNote gives it one.
QLabel *noteLabel(const brevane_theme::TextStyle &style, const QString &objectName, QWidget *parent,
                  Qt::Alignment alignment = Qt::AlignCenter);
// Shows `text` in `label`, hidden while it is ""; true when that changed
// what the label shows (its text, or whether it is shown).
bool showNote(QLabel *label, const QString &text);

} // namespace ui

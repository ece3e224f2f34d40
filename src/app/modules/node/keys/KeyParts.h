#pragma once
// Pieces the key dialogs share: a chip ("BRV: 1.0000"), a card in the error
// colour with its icon, and an SVG drawn at a given side.
#include <QString>

class QLabel;
class QWidget;
class SvgGenImage;

namespace node_keys {

QLabel *chip(const QString &name, QWidget *parent);
// The card with `icon` left of `text`; its text label is named `name`.
QWidget *errorCard(const SvgGenImage &icon, const QString &text, const QString &name, QWidget *parent);
QLabel *svgLabel(const SvgGenImage &icon, int side, QWidget *parent);

} // namespace node_keys

#pragma once
// Pieces the key dialogs share: a chip ("BRV: 1.0000"), a card in the error
// colour with its icon, and an SVG drawn at a given side.
#include <QColor>
#include <QString>

#include <optional>

class QLabel;
class QWidget;
class SvgGenImage;

namespace node_keys {

QLabel *chip(const QString &name, QWidget *parent);
// The card with `icon` left of `text`; its text label is named `name`.
QWidget *errorCard(const SvgGenImage &icon, const QString &text, const QString &name, QWidget *parent);
QLabel *svgLabel(const SvgGenImage &icon, int side, QWidget *parent, std::optional<QColor> tint = std::nullopt);

} // namespace node_keys

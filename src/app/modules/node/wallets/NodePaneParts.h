#pragma once
// Drawing pieces of the node screen's panes: the label-value box, the status
// dot, the loading badge and the way a pending operation is drawn.
#include <QColor>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <optional>

#include "app/modules/node/NodeEntry.h"

class QAbstractButton;
class QLabel;
class NodeController;

namespace node_panes {

// A box of corner radius 4 in `background` (the theme's surface colour when
// none) holding a centred row: the label, a gap of 1 %w, the value.
class DeviceView : public QWidget
{
    Q_OBJECT
public:
    DeviceView(const QString &label, const QString &value, QMargins margin, QMargins padding,
               std::optional<QColor> background = std::nullopt, QWidget *parent = nullptr);
    QLabel *value() const { return m_value; }
    void setValue(const QString &value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background;
    QMargins m_margin;
    QLabel *m_value;
};

// A round dot `side` px across.
class StatusDot : public QWidget
{
    Q_OBJECT
public:
    StatusDot(int side, QWidget *parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

// One line of plain text that gives way to its neighbours: cut with "…" to
// the width it gets, never clipped mid-letter.
class ElidedLine : public QWidget
{
    Q_OBJECT
public:
    ElidedLine(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);
    const QString &text() const { return m_text; }
    // What fits now.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
};

// The screen's loading badge: a circle 3.2 %h across in the on-surface
// colour holding the loading dots, centred in its area.
QWidget *loadingBadge(QWidget *parent);

// Enables `button` when the controller offers `entry` (and `enabled`
// allows it), else disables it with the pending entry's tooltip.
void drawEntry(QWidget *button, const NodeController &controller, NodeEntry entry, bool enabled = true);

} // namespace node_panes

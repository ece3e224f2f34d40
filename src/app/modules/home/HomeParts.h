#pragma once
// Pieces the three home panes share: filled boxes and discs, the pane title
// and the transparent, vertically scrolling list box with a thin dark scroll
// bar.
#include <QBrush>
#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace home_parts {

// A box filled with `fill` (a gradient in object-bounding mode spans the
// box), with corners of `radius`, or a circle when `radius` is negative;
// framed by a 1 px line when `frame` is given.
class FilledBox : public QWidget
{
public:
    static constexpr qreal kCircle = -1;
    FilledBox(QBrush fill, qreal radius, QWidget *parent, std::optional<QColor> frame = std::nullopt);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QBrush m_fill;
    qreal m_radius;
    std::optional<QColor> m_frame;
};

QWidget *paneTitle(const QString &text, QWidget *parent);

// A scroll box named `name` holding a column (returned in `column`, no
// margins or spacing) that ends in a stretch.
QScrollArea *listScroll(const QString &name, QVBoxLayout *&column, QWidget *parent);

} // namespace home_parts

#pragma once
// A box filled with one brush: rounded, or a circle; optionally framed.
#include <QBrush>
#include <QColor>
#include <QWidget>

#include <optional>

namespace ui {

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

} // namespace ui

#pragma once
// A round, lightly tinted badge holding an icon, with a label under it in
// the same colour; the whole column is one tap target.
#include <QColor>
#include <QMargins>
#include <QString>

#include <optional>

#include "ui/widgets/TapArea.h"

namespace ui {

class IconTextButton : public TapArea
{
    Q_OBJECT
public:
    // `icon` is the picture (as a rule already tinted with `color`); the
    // circle is height x width, or fitted to the icon plus `padding`
    // (1 %h on every side when absent).
    IconTextButton(QWidget *icon, const QString &text, const QColor &color, std::optional<int> height,
                   std::optional<int> width, std::function<void()> onTap, std::optional<QMargins> padding = {},
                   QWidget *parent = nullptr);

    QRect circleRect() const;
    QString text() const { return m_text; }

    // The one size of the screens' action badges (the home screen's
    // transaction actions, the NFT panel's): the icon, and the circle around it.
    static int actionIconPx();
    static int actionCirclePx();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_circle;
    QColor m_color;
    QString m_text;
};

} // namespace ui

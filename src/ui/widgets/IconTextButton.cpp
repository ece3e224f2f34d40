/*
 * Stacks an icon in a circle above a label and makes the whole area one tap target. The circle
 * child only holds the icon and gives the geometry; the button paints the tinted disc itself,
 * beneath its children, and picks the tint from the tap state.
 */
#include "ui/widgets/IconTextButton.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

namespace ui {

int IconTextButton::actionIconPx()
{
    return Sizes::hPx(2.4);
}

int IconTextButton::actionCirclePx()
{
    return Sizes::hPx(5);
}

IconTextButton::IconTextButton(QWidget *icon, const QString &text, const QColor &color, std::optional<int> height,
                               std::optional<int> width, std::function<void()> onTap, std::optional<QMargins> padding,
                               QWidget *parent)
    : TapArea(std::move(onTap), parent), m_color(color), m_text(text)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const QMargins pad = padding.value_or(QMargins(Sizes::hPx(1), Sizes::hPx(1), Sizes::hPx(1), Sizes::hPx(1)));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Sizes::hPx(0.6));

    m_circle = new QWidget(this);
    m_circle->setObjectName(QStringLiteral("circle"));
    // The circle, icon and label all let mouse events through, so that a tap anywhere reaches the
    // button.
    m_circle->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *inner = new QVBoxLayout(m_circle);
    inner->setContentsMargins(pad);
    if (icon) {
        icon->setParent(m_circle);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(icon, 0, Qt::AlignCenter);
    }
    // Measured after the icon is added. An icon of 24 x 20 with padding of 10 gives 44 x 40, so
    // the side is 44; without an icon only the padding counts.
    const QSize fitted = inner->sizeHint();
    const int side = std::max(fitted.width(), fitted.height());
    // Width and height are replaced separately, so giving just one of them can make the circle an
    // ellipse.
    m_circle->setFixedSize(width.value_or(side), height.value_or(side));
    column->addWidget(m_circle, 0, Qt::AlignHCenter);

    auto *label = textLabel(text, brevane_theme::theme().text(brevane_theme::TextRole::labelLarge).withColor(color), this);
    label->setObjectName(QStringLiteral("label"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(label, 0, Qt::AlignHCenter);
}

QRect IconTextButton::circleRect() const
{
    // The circle is a direct child, so its geometry is already in the button's coordinates, as
    // paintEvent() needs.
    return m_circle->geometry();
}

void IconTextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor tint = m_color;
    // Pressed is checked before hovered, since both can hold at once.
    tint.setAlphaF(isPressed() ? 0.32 : isHovered() ? 0.22 : 0.15);
    p.setBrush(tint);
    p.drawEllipse(QRectF(circleRect()));
}

} // namespace ui

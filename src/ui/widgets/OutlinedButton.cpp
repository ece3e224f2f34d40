/*
 * Creates a plain QPushButton whose whole look comes from one style sheet, filled in with the
 * given colour and the theme's grey at the time of the call.
 */
#include "ui/widgets/OutlinedButton.h"

#include <QPushButton>

#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"

namespace ui {

namespace {
// Gives the colour as #AARRGGBB, a form style sheets accept: white at alpha 0.24 becomes
// #3dffffff.
QString rgba(QColor c, qreal alpha)
{
    c.setAlphaF(alpha);
    return c.name(QColor::HexArgb);
}
} // namespace

QPushButton *outlinedButton(const QString &text, const QColor &color, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(t.text(brevane_theme::TextRole::labelLarge).font());
    button->setMinimumHeight(Sizes::hPx(3.2));
    // The order of the rules matters: a pressed button is usually hovered as well, and of two
    // equally specific rules the later one wins, so pressed has to follow hover.
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                                         " border-radius: 6px; padding: 4px 12px; }"
                                         "QPushButton:hover { background: %2; }"
                                         "QPushButton:pressed { background: %3; }"
                                         "QPushButton:disabled { color: %4; border-color: %5; }")
                              .arg(color.name(), rgba(color, 0.12), rgba(color, 0.24), t.colorScheme.onSurface.name(),
                                   rgba(t.colorScheme.onSurface, 0.5)));
    return button;
}

} // namespace ui

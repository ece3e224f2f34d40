/*
 * Makes a push button whose hover, pressed and disabled colours are all derived from one fill when
 * it is created.
 */
#include "ui/widgets/FilledButton.h"

#include <QPushButton>

#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"

namespace ui {

QPushButton *filledButton(const QString &text, const QColor &fill, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(brevane_theme::theme().text(brevane_theme::TextRole::labelLarge).font());
    button->setMinimumHeight(Sizes::hPx(4));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A fill of brightness 200 gives about 224 hovered, 174 pressed and 100 disabled. The pressed
    // rule must follow the hover rule, because a pressed button is usually hovered too and the
    // later rule wins. name() drops the alpha, so the fill is drawn opaque.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #ffffff; border: none; border-radius: 6px;"
                                         " padding: 6px 12px; }"
                                         "QPushButton:hover { background: %2; }"
                                         "QPushButton:pressed { background: %3; }"
                                         "QPushButton:disabled { background: %4; color: #9a9a9a; }")
                              .arg(fill.name(), fill.lighter(112).name(), fill.darker(115).name(), fill.darker(200).name()));
    return button;
}

} // namespace ui

#include "ui/widgets/LinkButton.h"

#include <QPushButton>

#include "ui/theme/ThemeData.h"

namespace ui {

QPushButton *linkButton(const QString &text, const QFont &font, QMargins padding, QWidget *parent)
{
    auto *link = new QPushButton(text, parent);
    link->setCursor(Qt::PointingHandCursor);
    link->setFlat(true);
    // A link is clicked, not tabbed to: with focus it would keep a focus
    // frame drawn around itself after every click.
    link->setFocusPolicy(Qt::NoFocus);
    link->setFont(font);
    link->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: %2px %3px %4px %5px; }"
                                       "QPushButton:hover { text-decoration: underline; }")
                            .arg(brevane_theme::theme().colorScheme.primary.name())
                            .arg(padding.top())
                            .arg(padding.right())
                            .arg(padding.bottom())
                            .arg(padding.left()));
    return link;
}

} // namespace ui

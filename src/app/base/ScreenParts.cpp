/*
 * Builds the frame that screens share out of Qt widgets and layouts. A screen calls middleColumn
 * first, hands the widget it answers to columnLayout, and puts chainHeader and its content into
 * that layout. What is made here belongs to its Qt parent, so callers free nothing.
 */
#include "app/base/ScreenParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/routing/Navigator.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/TextLabel.h"

namespace screen_parts {

void goBack()
{
    if (Navigator *navigator = Navigator::instance())
        navigator->back();
}

QWidget *middleColumn(QWidget *screen)
{
    // The screen must not have a layout yet: Qt refuses a second one on the same widget.
    auto *columns = new QHBoxLayout(screen);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addStretch(1);
    auto *middle = new QWidget(screen);
    // Ignored drops the content's width hint, leaving the 1:1:1 stretch to decide: a 900 px screen
    // gives 300 px, however long a text is.
    middle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    columns->addWidget(middle, 1);
    columns->addStretch(1);
    return middle;
}

QVBoxLayout *columnLayout(QWidget *middle)
{
    auto *column = new QVBoxLayout(middle);
    column->setContentsMargins(0, 0, 0, ui::Sizes::hPx(3));
    return column;
}

QWidget *chainHeader(const QString &title, const QString &chainName, QWidget *parent)
{
    using brevane_theme::TextRole;
    const auto &t = brevane_theme::theme();
    auto *titleBox = new QWidget(parent);
    auto *lines = new QVBoxLayout(titleBox);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    lines->addWidget(ui::textLabel(title, t.text(TextRole::titleMedium), titleBox));
    QLabel *chain = ui::textLabel(chainName, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), titleBox);
    chain->setObjectName(QStringLiteral("chainName"));
    lines->addWidget(chain);
    return new ui::Header(parent, {.onBack = goBack, .titleWidget = titleBox});
}

} // namespace screen_parts

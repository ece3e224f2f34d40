/*
 * Builds the plain pieces a pane is put together from: a title bar, a scrolling column and a view
 * for rows. Each function returns a new widget and sets an object name to find it by; the title's
 * name sits on its label, not on the bar. Both list kinds pass their vertical bar through
 * thinScrollBar, so their bars look alike.
 */
#include "app/modules/home/HomeParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VerticalScroll.h"
#include "ui/widgets/VisibleRowsView.h"

namespace home_parts {

QWidget *paneTitle(const QString &text, QWidget *parent)
{
    auto *bar = new QWidget(parent);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(ui::Sizes::wPx(2.5), ui::Sizes::hPx(1.8), ui::Sizes::wPx(2.5), ui::Sizes::hPx(1.2));
    auto *title = ui::textLabel(text, brevane_theme::theme().text(brevane_theme::TextRole::titleMedium), bar);
    title->setObjectName(QStringLiteral("paneTitle"));
    row->addWidget(title);
    return bar;
}

namespace {
void thinScrollBar(QScrollBar *bar)
{
    // The handle colour is read from the theme once, at this call, and name() writes it as #rrggbb
    // without its alpha.
    bar->setStyleSheet(QStringLiteral("QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 0; }"
                                      "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                                      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                                      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                           .arg(brevane_theme::theme().colorScheme.shadow.lighter(130).name()));
}
} // namespace

QScrollArea *listScroll(const QString &name, QVBoxLayout *&column, QWidget *parent)
{
    QScrollArea *scroll = ui::verticalScroll(parent);
    scroll->setObjectName(name);
    thinScrollBar(scroll->verticalScrollBar());
    auto *content = new QWidget(scroll);
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Rows go in before this stretch, which takes the spare height and keeps a short list at the
    // top.
    column->addStretch(1);
    // The layout has to be on the widget before setWidget, which also takes ownership of it.
    scroll->setWidget(content);
    return scroll;
}

} // namespace home_parts

namespace home_parts {

ui::VisibleRowsView *rowsView(const QString &name, QWidget *parent)
{
    auto *view = new ui::VisibleRowsView(parent);
    view->setObjectName(name);
    thinScrollBar(view->verticalScrollBar());
    return view;
}

} // namespace home_parts

#pragma once
// Pieces the three home panes share: the pane title and the transparent,
// vertically scrolling list boxes with a thin dark scroll bar.
#include <QString>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;
namespace ui {
class VisibleRowsView;
}

namespace home_parts {

QWidget *paneTitle(const QString &text, QWidget *parent);

// A scroll box named `name` holding a column (returned in `column`, no
// margins or spacing) that ends in a stretch.
QScrollArea *listScroll(const QString &name, QVBoxLayout *&column, QWidget *parent);
// A list view named `name` whose rows in sight are widgets.
ui::VisibleRowsView *rowsView(const QString &name, QWidget *parent);

} // namespace home_parts

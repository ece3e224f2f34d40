#pragma once
// Pieces the three home panes share: the pane title and the transparent,
// vertically scrolling list box with a thin dark scroll bar.
#include <QString>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace home_parts {

QWidget *paneTitle(const QString &text, QWidget *parent);

// A scroll box named `name` holding a column (returned in `column`, no
// margins or spacing) that ends in a stretch.
QScrollArea *listScroll(const QString &name, QVBoxLayout *&column, QWidget *parent);

} // namespace home_parts

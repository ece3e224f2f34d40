#pragma once
// Pieces that screens of their own route share: going back a route, the
// narrow middle column they are laid out in, and their header with the
// chain's name under the title.
#include <QString>

class QVBoxLayout;
class QWidget;

namespace screen_parts {

// Back to the previous route (nothing without a navigator).
void goBack();

// Lays `screen` out as three equal columns and answers the middle one, whose
// width follows the columns alone, not its content; the outer two stay empty.
QWidget *middleColumn(QWidget *screen);

// The middle column's layout, with the margins every such screen has: the
// header at the very top, so it stands at the same height on each of them.
QVBoxLayout *columnLayout(QWidget *middle);

// A header whose back arrow goes back a route, titled `title` over the
// chain's name (the label "chainName").
QWidget *chainHeader(const QString &title, const QString &chainName, QWidget *parent);

} // namespace screen_parts

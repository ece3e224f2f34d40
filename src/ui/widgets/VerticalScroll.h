#pragma once
// A frameless, see-through area that scrolls its content vertically only.
class QScrollArea;
class QWidget;

namespace ui {

QScrollArea *verticalScroll(QWidget *parent);

} // namespace ui

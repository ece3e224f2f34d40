/*
 * Sets up a scroll area whose content widget is resized with the viewport, the style sheet
 * clearing the content widget's background as well as the area's.
 */
#include "ui/widgets/VerticalScroll.h"

#include <QScrollArea>

namespace ui {

QScrollArea *verticalScroll(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    return scroll;
}

} // namespace ui

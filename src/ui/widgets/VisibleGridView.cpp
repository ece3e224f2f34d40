/*
 * Places equally sized cells by arithmetic on their index: the quotient by the column count gives
 * the line, the remainder the place in it. Changing the grid or the cell maker schedules a pass of
 * the base class, which calls layoutItems to turn the scroll position into an index range and hand
 * it to showItems.
 */
#include "ui/widgets/VisibleGridView.h"

#include <algorithm>

namespace ui {

VisibleGridView::VisibleGridView(QWidget *parent) : VisibleItemsView(parent) {}

void VisibleGridView::setCells(MakeCell make)
{
    setMakeItem(std::move(make));
    scheduleSync();
}

void VisibleGridView::setGrid(const Grid &grid)
{
    if (grid == m_grid)
        return;
    const bool resized = grid.cell != m_grid.cell;
    m_grid = grid;
    // At least one column, since the count is a divisor in lines(), showCell and layoutItems.
    m_grid.columns = std::max(1, m_grid.columns);
    if (resized)
        dropAll();
    scheduleSync();
}

QWidget *VisibleGridView::showCell(int index)
{
    if (index < 0 || index >= itemCount())
        return nullptr;
    const int top = m_grid.margins.top() + index / m_grid.columns * lineStep();
    return scrollToItem(index, top, top + m_grid.cell.height(), contentHeight());
}

int VisibleGridView::lines() const
{
    // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 lines.
    return (itemCount() + m_grid.columns - 1) / m_grid.columns;
}

int VisibleGridView::contentHeight() const
{
    const int n = lines();
    if (n == 0)
        return 0;
    return m_grid.margins.top() + n * m_grid.cell.height() + (n - 1) * m_grid.vSpacing + m_grid.margins.bottom();
}

void VisibleGridView::layoutItems()
{
    const int top = placeScrollBar(contentHeight());
    const int height = viewport()->height();

    // The cells of the lines in sight: from the line at the top edge to the
    // one at the bottom edge.
    const int total = itemCount();
    // first 0 with last -1 is an empty range, for which showItems drops every widget.
    int first = 0;
    int last = -1;
    if (canMakeItems() && total > 0 && m_grid.cell.height() > 0) {
        const int step = lineStep();
        const int firstLine = std::max(0, (top - m_grid.margins.top()) / step);
        const int lastLine = std::min(lines() - 1, std::max(0, (top + height - m_grid.margins.top()) / step));
        first = firstLine * m_grid.columns;
        last = std::min(total - 1, (lastLine + 1) * m_grid.columns - 1);
    }

    showItems(first, last, [&](int index) {
        const int x = m_grid.margins.left() + index % m_grid.columns * (m_grid.cell.width() + m_grid.hSpacing);
        const int y = m_grid.margins.top() + index / m_grid.columns * lineStep() - top;
        return QRect(x, y, m_grid.cell.width(), m_grid.cell.height());
    });
}

} // namespace ui

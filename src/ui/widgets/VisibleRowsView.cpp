/*
 * Stacks rows of differing heights by keeping the top of each row, summed from one measured height
 * per kind. Model changes mark these tops stale, and the next pass or showRow sums them again
 * before using them. A change of row data alone keeps the tops when the heights come out the same.
 * layoutItems then searches the tops for the rows in sight and hands them to showItems.
 */
#include "ui/widgets/VisibleRowsView.h"

#include <QAbstractItemModel>

#include <algorithm>

namespace ui {

VisibleRowsView::VisibleRowsView(QWidget *parent) : VisibleItemsView(parent) {}

void VisibleRowsView::setRows(MakeRow make, KindOf kindOf)
{
    m_kindOf = std::move(kindOf);
    // The heights were measured on widgets of the old maker and may not fit those of the new one.
    m_heights.clear();
    setMakeItem(std::move(make));
    itemsMoved();
}

void VisibleRowsView::setFitToRows(bool fit)
{
    m_fit = fit;
    setSizePolicy(QSizePolicy::Preferred, fit ? QSizePolicy::Maximum : QSizePolicy::Expanding);
    updateGeometry();
}

QWidget *VisibleRowsView::showRow(int row)
{
    if (row < 0 || row >= itemCount())
        return nullptr;
    ensureTops();
    // m_tops has one entry more than there are rows, so row + 1 is valid for the last row too.
    return scrollToItem(row, m_tops[row], m_tops[row + 1], m_tops.last());
}

QSize VisibleRowsView::sizeHint() const
{
    if (!m_fit)
        return QAbstractScrollArea::sizeHint();
    // m_fitHeight is -1 until the first pass, hence the lower bound of 0.
    return {QAbstractScrollArea::sizeHint().width(), std::max(0, m_fitHeight) + 2 * frameWidth()};
}

QSize VisibleRowsView::minimumSizeHint() const
{
    return m_fit ? QSize(0, 0) : QAbstractScrollArea::minimumSizeHint();
}

void VisibleRowsView::itemsMoved()
{
    m_topsStale = true;
    scheduleSync();
}

void VisibleRowsView::itemsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // Before heightsKept: that may measure a new kind on a fresh widget kept as a spare, which
    // markChanged would drop if it ran later.
    markChanged(topLeft, bottomRight);
    // A changed row may be of another kind now, and so of another height;
    // when none is, the rows stay where they are.
    if (!m_topsStale && heightsKept(topLeft.row(), bottomRight.row()))
        scheduleSync();
    else
        itemsMoved();
}

bool VisibleRowsView::heightsKept(int first, int last)
{
    if (!canMakeItems() || last + 1 >= m_tops.size())
        return false;
    for (int row = first; row <= last; ++row)
        if (heightOfKind(m_kindOf ? m_kindOf(row) : 0, row) != m_tops[row + 1] - m_tops[row])
            return false;
    return true;
}

int VisibleRowsView::heightOfKind(int kind, int row)
{
    const auto known = m_heights.constFind(kind);
    if (known != m_heights.cend())
        return *known;
    // Measured on a widget of that kind, polished among the view's rows;
    // it serves as the row's widget if the row is in sight.
    QWidget *sample = makeItem(row);
    // The parent is set before polishing, so that inherited fonts and style sheets count in the
    // size hint.
    sample->setParent(viewport());
    sample->ensurePolished();
    const int height = sample->sizeHint().height();
    keepSpare(row, sample);
    m_heights.insert(kind, height);
    return height;
}

void VisibleRowsView::ensureTops()
{
    if (!m_topsStale)
        return;
    m_topsStale = false;
    const int count = canMakeItems() ? itemCount() : 0;
    // Rows of 40, 30 and 40 pixels give the tops 0, 40, 70 and the end 110; with no rows the list
    // is a single 0, so last() stays valid.
    m_tops.resize(count + 1);
    int top = 0;
    for (int row = 0; row < count; ++row) {
        m_tops[row] = top;
        top += heightOfKind(m_kindOf ? m_kindOf(row) : 0, row);
    }
    m_tops[count] = top;
}

int VisibleRowsView::contentHeight()
{
    ensureTops();
    return m_tops.last();
}

void VisibleRowsView::layoutItems()
{
    const int total = contentHeight();
    // Only a changed height tells the layout, since updateGeometry can lead to a resize and so to
    // another pass.
    if (m_fit && total != m_fitHeight) {
        m_fitHeight = total;
        updateGeometry();
    }
    const int top = placeScrollBar(total);
    const int height = viewport()->height();

    // The rows in sight: from the one at the top edge to the bottom edge.
    const int count = int(m_tops.size()) - 1;
    // The last row whose top is not below the viewport's top edge: with tops 0, 40, 70 and top 50,
    // upper_bound gives 2, so first is 1. With no rows it gives -1, raised to 0, and last stays
    // -1, an empty range.
    int first = int(std::upper_bound(m_tops.cbegin(), m_tops.cbegin() + count, top) - m_tops.cbegin()) - 1;
    first = std::max(first, 0);
    int last = first - 1;
    while (last + 1 < count && m_tops[last + 1] < top + height)
        ++last;

    const int width = viewport()->width();
    showItems(first, last, [&](int row) { return QRect(0, m_tops[row] - top, width, m_tops[row + 1] - m_tops[row]); });
}

} // namespace ui

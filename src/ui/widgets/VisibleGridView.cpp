#include "ui/widgets/VisibleGridView.h"

#include <QAbstractItemModel>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>

namespace ui {

namespace {
// Pixels per step of the wheel and the arrow keys.
constexpr int kGridScrollStep = 24;
} // namespace

VisibleGridView::VisibleGridView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kGridScrollStep);
    m_syncTimer.setSingleShot(true);
    m_syncTimer.setInterval(0);
    connect(&m_syncTimer, &QTimer::timeout, this, &VisibleGridView::sync);
}

void VisibleGridView::setModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    dropAll();
    m_model = model;
    if (model) {
        using M = QAbstractItemModel;
        const auto moved = [this] { scheduleSync(); };
        m_connections << connect(model, &M::rowsInserted, this, moved) << connect(model, &M::rowsRemoved, this, moved)
                      << connect(model, &M::rowsMoved, this, moved) << connect(model, &M::layoutChanged, this, moved)
                      << connect(model, &M::modelReset, this, moved)
                      << connect(model, &M::dataChanged, this, &VisibleGridView::cellsChanged);
    }
    scheduleSync();
}

void VisibleGridView::setCells(MakeCell make)
{
    m_make = std::move(make);
    dropAll();
    scheduleSync();
}

void VisibleGridView::setGrid(const Grid &grid)
{
    if (grid == m_grid)
        return;
    const bool resized = grid.cell != m_grid.cell;
    m_grid = grid;
    m_grid.columns = std::max(1, m_grid.columns);
    if (resized)
        dropAll();
    scheduleSync();
}

QList<QWidget *> VisibleGridView::cellWidgets() const
{
    QList<Shown> shown;
    for (const Shown &s : m_shown)
        if (s.index.isValid())
            shown.append(s);
    std::sort(shown.begin(), shown.end(), [](const Shown &a, const Shown &b) { return a.index.row() < b.index.row(); });
    QList<QWidget *> out;
    for (const Shown &s : std::as_const(shown))
        out.append(s.widget);
    return out;
}

QWidget *VisibleGridView::showCell(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QScrollBar *bar = verticalScrollBar();
    const int height = viewport()->height();
    bar->setRange(0, std::max(0, contentHeight() - height));
    const int top = m_grid.margins.top() + index / m_grid.columns * lineStep();
    const int bottom = top + m_grid.cell.height();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + height)
        bar->setValue(bottom - height);
    sync();
    for (const Shown &s : std::as_const(m_shown))
        if (s.index.isValid() && s.index.row() == index)
            return s.widget;
    return nullptr;
}

int VisibleGridView::count() const
{
    return m_model ? m_model->rowCount() : 0;
}

int VisibleGridView::lines() const
{
    return (count() + m_grid.columns - 1) / m_grid.columns;
}

int VisibleGridView::contentHeight() const
{
    const int n = lines();
    if (n == 0)
        return 0;
    return m_grid.margins.top() + n * m_grid.cell.height() + (n - 1) * m_grid.vSpacing + m_grid.margins.bottom();
}

void VisibleGridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    sync();
}

void VisibleGridView::scrollContentsBy(int, int)
{
    if (!m_syncing) // a range set by sync itself
        sync();
}

void VisibleGridView::cellsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    for (const Shown &s : std::as_const(m_shown))
        if (s.index.isValid() && s.index.row() >= topLeft.row() && s.index.row() <= bottomRight.row())
            m_stale.append(s.index);
    scheduleSync();
}

void VisibleGridView::dropAll()
{
    for (const Shown &s : std::as_const(m_shown))
        drop(s.widget);
    m_shown.clear();
    m_stale.clear();
}

void VisibleGridView::scheduleSync()
{
    if (!m_syncTimer.isActive())
        m_syncTimer.start();
}

void VisibleGridView::drop(QWidget *widget)
{
    // Later: the tap that led here may still be running in it.
    widget->hide();
    widget->deleteLater();
}

void VisibleGridView::sync()
{
    m_syncTimer.stop();
    const QScopedValueRollback syncing(m_syncing, true);
    QScrollBar *bar = verticalScrollBar();
    const int height = viewport()->height();
    bar->setPageStep(height);
    bar->setRange(0, std::max(0, contentHeight() - height));
    const int top = bar->value();

    // The cells of the lines in sight: from the line at the top edge to the
    // one at the bottom edge.
    const int total = count();
    int first = 0;
    int last = -1;
    if (m_make && total > 0 && m_grid.cell.height() > 0) {
        const int step = lineStep();
        const int firstLine = std::max(0, (top - m_grid.margins.top()) / step);
        const int lastLine = std::min(lines() - 1, std::max(0, (top + height - m_grid.margins.top()) / step));
        first = firstLine * m_grid.columns;
        last = std::min(total - 1, (lastLine + 1) * m_grid.columns - 1);
    }

    QList<Shown> kept;
    QList<bool> has(std::max(0, last - first + 1), false);
    for (const Shown &s : std::as_const(m_shown)) {
        const int index = s.index.isValid() ? s.index.row() : -1;
        if (index < first || index > last || m_stale.contains(s.index) || has[index - first]) {
            drop(s.widget);
            continue; // made again below when in sight
        }
        has[index - first] = true;
        kept.append(s);
    }
    m_stale.clear();
    for (int index = first; index <= last; ++index) {
        if (has[index - first])
            continue;
        QWidget *widget = m_make(index);
        widget->setParent(viewport());
        kept.append({m_model->index(index, 0), widget});
    }
    m_shown = kept;
    for (const Shown &s : std::as_const(m_shown)) {
        const int index = s.index.row();
        const int x = m_grid.margins.left() + index % m_grid.columns * (m_grid.cell.width() + m_grid.hSpacing);
        const int y = m_grid.margins.top() + index / m_grid.columns * lineStep() - top;
        s.widget->setGeometry(x, y, m_grid.cell.width(), m_grid.cell.height());
        s.widget->show();
    }
}

} // namespace ui

#include "ui/widgets/VisibleRowsView.h"

#include <QAbstractItemModel>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>

namespace ui {

namespace {
// Pixels per step of the wheel and the arrow keys.
constexpr int kScrollStep = 24;
} // namespace

VisibleRowsView::VisibleRowsView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kScrollStep);
    m_syncTimer.setSingleShot(true);
    m_syncTimer.setInterval(0);
    connect(&m_syncTimer, &QTimer::timeout, this, &VisibleRowsView::sync);
}

void VisibleRowsView::setModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    for (const Shown &shown : std::as_const(m_shown))
        drop(shown.widget);
    m_shown.clear();
    m_model = model;
    if (model) {
        using M = QAbstractItemModel;
        m_connections << connect(model, &M::rowsInserted, this, &VisibleRowsView::rowsMoved)
                      << connect(model, &M::rowsRemoved, this, &VisibleRowsView::rowsMoved)
                      << connect(model, &M::rowsMoved, this, &VisibleRowsView::rowsMoved)
                      << connect(model, &M::modelReset, this, &VisibleRowsView::rowsMoved)
                      << connect(model, &M::layoutChanged, this, &VisibleRowsView::rowsMoved)
                      << connect(model, &M::dataChanged, this, &VisibleRowsView::rowsChanged);
    }
    rowsMoved();
}

void VisibleRowsView::setRows(MakeRow make, KindOf kindOf)
{
    m_make = std::move(make);
    m_kindOf = std::move(kindOf);
    m_heights.clear();
    for (const Shown &shown : std::as_const(m_shown))
        drop(shown.widget);
    m_shown.clear();
    rowsMoved();
}

void VisibleRowsView::setFitToRows(bool fit)
{
    m_fit = fit;
    setSizePolicy(QSizePolicy::Preferred, fit ? QSizePolicy::Maximum : QSizePolicy::Expanding);
    updateGeometry();
}

QList<QWidget *> VisibleRowsView::rowWidgets() const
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

QWidget *VisibleRowsView::showRow(int row)
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    ensureTops();
    QScrollBar *bar = verticalScrollBar();
    const int height = viewport()->height();
    bar->setRange(0, std::max(0, m_tops.last() - height));
    if (m_tops[row] < bar->value())
        bar->setValue(m_tops[row]);
    else if (m_tops[row + 1] > bar->value() + height)
        bar->setValue(m_tops[row + 1] - height);
    sync();
    for (const Shown &s : std::as_const(m_shown))
        if (s.index.isValid() && s.index.row() == row)
            return s.widget;
    return nullptr;
}

QSize VisibleRowsView::sizeHint() const
{
    if (!m_fit)
        return QAbstractScrollArea::sizeHint();
    return {QAbstractScrollArea::sizeHint().width(), std::max(0, m_fitHeight) + 2 * frameWidth()};
}

QSize VisibleRowsView::minimumSizeHint() const
{
    return m_fit ? QSize(0, 0) : QAbstractScrollArea::minimumSizeHint();
}

void VisibleRowsView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    sync();
}

void VisibleRowsView::scrollContentsBy(int, int)
{
    if (!m_syncing) // a range set by sync itself
        sync();
}

void VisibleRowsView::rowsMoved()
{
    m_topsStale = true;
    scheduleSync();
}

void VisibleRowsView::rowsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    for (const Shown &s : std::as_const(m_shown))
        if (s.index.isValid() && s.index.row() >= topLeft.row() && s.index.row() <= bottomRight.row())
            m_stale.append(s.index);
    // A changed row may be of another kind now, and so of another height;
    // when none is, the rows stay where they are.
    if (!m_topsStale && heightsKept(topLeft.row(), bottomRight.row()))
        scheduleSync();
    else
        rowsMoved();
}

bool VisibleRowsView::heightsKept(int first, int last)
{
    if (!m_make || last + 1 >= m_tops.size())
        return false;
    for (int row = first; row <= last; ++row)
        if (heightOfKind(m_kindOf ? m_kindOf(row) : 0, row) != m_tops[row + 1] - m_tops[row])
            return false;
    return true;
}

void VisibleRowsView::scheduleSync()
{
    if (!m_syncTimer.isActive())
        m_syncTimer.start();
}

int VisibleRowsView::rowCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

int VisibleRowsView::heightOfKind(int kind, int row)
{
    const auto known = m_heights.constFind(kind);
    if (known != m_heights.cend())
        return *known;
    // Measured on a widget of that kind, polished among the view's rows.
    QWidget *sample = m_make(row);
    sample->setParent(viewport());
    sample->ensurePolished();
    const int height = sample->sizeHint().height();
    delete sample;
    m_heights.insert(kind, height);
    return height;
}

void VisibleRowsView::ensureTops()
{
    if (!m_topsStale)
        return;
    m_topsStale = false;
    const int count = m_make ? rowCount() : 0;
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

void VisibleRowsView::drop(QWidget *widget)
{
    // Later: the tap that led here may still be running in it.
    widget->hide();
    widget->deleteLater();
}

void VisibleRowsView::sync()
{
    m_syncTimer.stop();
    const QScopedValueRollback syncing(m_syncing, true);
    const int total = contentHeight();
    if (m_fit && total != m_fitHeight) {
        m_fitHeight = total;
        updateGeometry();
    }
    QScrollBar *bar = verticalScrollBar();
    const int height = viewport()->height();
    bar->setPageStep(height);
    bar->setRange(0, std::max(0, total - height));
    const int top = bar->value();

    // The rows in sight: from the one at the top edge to the bottom edge.
    const int count = int(m_tops.size()) - 1;
    int first = int(std::upper_bound(m_tops.cbegin(), m_tops.cbegin() + count, top) - m_tops.cbegin()) - 1;
    first = std::max(first, 0);
    int last = first - 1;
    while (last + 1 < count && m_tops[last + 1] < top + height)
        ++last;

    QList<Shown> kept;
    QList<bool> has(std::max(0, last - first + 1), false);
    for (const Shown &s : std::as_const(m_shown)) {
        const int row = s.index.isValid() ? s.index.row() : -1;
        if (row < first || row > last) {
            drop(s.widget);
            continue;
        }
        if (m_stale.contains(s.index)) {
            drop(s.widget);
            continue; // made again below
        }
        has[row - first] = true;
        kept.append(s);
    }
    m_stale.clear();
    for (int row = first; row <= last; ++row) {
        if (has[row - first])
            continue;
        QWidget *widget = m_make(row);
        widget->setParent(viewport());
        kept.append({m_model->index(row, 0), widget});
    }
    m_shown = kept;
    const int width = viewport()->width();
    for (const Shown &s : std::as_const(m_shown)) {
        const int row = s.index.row();
        s.widget->setGeometry(0, m_tops[row] - top, width, m_tops[row + 1] - m_tops[row]);
        s.widget->show();
    }
}

} // namespace ui

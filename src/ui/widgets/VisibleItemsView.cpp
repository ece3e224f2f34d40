/*
 * Keeps widgets only for the model rows that a subclass's layoutItems hands to showItems. Model
 * signals mark changed rows and start a zero-interval timer, so a burst of signals ends in one
 * pass, while resizing and scrolling run the pass at once. Widgets are tied to rows by persistent
 * indexes, which follow inserts, removals and moves, so a pass can match old widgets to new
 * positions. Spares are widgets made for measuring, which the next pass uses or drops.
 */
#include "ui/widgets/VisibleItemsView.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace ui {

namespace {
// Pixels per step of the wheel and the arrow keys.
constexpr int kScrollStep = 24;
// How long one turn of the event loop makes new widgets for.
constexpr qint64 kMakeMsPerTurn = 6;
} // namespace

VisibleItemsView::VisibleItemsView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kScrollStep);
    m_syncTimer.setSingleShot(true);
    m_syncTimer.setInterval(0);
    connect(&m_syncTimer, &QTimer::timeout, this, &VisibleItemsView::sync);
}

void VisibleItemsView::setModel(QAbstractItemModel *model)
{
    // The old model's connections go first, so that its later signals cannot reach a view that
    // shows another model.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    dropAll();
    m_model = model;
    if (model) {
        using M = QAbstractItemModel;
        const auto moved = [this] { itemsMoved(); };
        const auto changed = [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
            itemsChanged(topLeft, bottomRight);
        };
        m_connections << connect(model, &M::rowsInserted, this, moved) << connect(model, &M::rowsRemoved, this, moved)
                      << connect(model, &M::rowsMoved, this, moved) << connect(model, &M::layoutChanged, this, moved)
                      << connect(model, &M::modelReset, this, moved) << connect(model, &M::dataChanged, this, changed);
    }
    // Called for a null model too: the pass then finds no items and sets the scroll range for
    // empty content.
    itemsMoved();
}

void VisibleItemsView::itemsMoved()
{
    scheduleSync();
}

void VisibleItemsView::itemsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    markChanged(topLeft, bottomRight);
    scheduleSync();
}

void VisibleItemsView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    sync();
}

void VisibleItemsView::scrollContentsBy(int, int)
{
    // Changing the range can move the bar's value, which lands here again in the middle of
    // layoutItems; the flag keeps that from starting a nested pass.
    if (!m_syncing) // a range set by sync itself
        sync();
}

void VisibleItemsView::setMakeItem(MakeItem make)
{
    // Drops the widgets but schedules nothing, so the caller has to ask for a pass afterwards.
    m_make = std::move(make);
    dropAll();
}

int VisibleItemsView::itemCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

void VisibleItemsView::markChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const auto within = [&](const Shown &s) {
        // The index of a removed row is invalid and matches no range; the next pass drops its
        // widget.
        return s.index.isValid() && s.index.row() >= topLeft.row() && s.index.row() <= bottomRight.row();
    };
    for (const Shown &s : std::as_const(m_shown))
        if (within(s))
            m_stale.append(s.index);
    // Backwards, because takeAt shifts the later entries down. A spare goes at once, as it was
    // made from the row's old data.
    for (qsizetype i = m_spares.size() - 1; i >= 0; --i)
        if (within(m_spares[i]))
            drop(m_spares.takeAt(i).widget);
}

void VisibleItemsView::dropAll()
{
    for (const Shown &s : std::as_const(m_shown) + std::exchange(m_spares, {}))
        drop(s.widget);
    m_shown.clear();
    m_stale.clear();
}

void VisibleItemsView::keepSpare(int index, QWidget *widget)
{
    widget->hide();
    m_spares.append({m_model->index(index, 0), widget});
}

void VisibleItemsView::scheduleSync()
{
    if (!m_syncTimer.isActive())
        m_syncTimer.start();
}

void VisibleItemsView::sync()
{
    // This pass also covers what the timer was waiting for. showItems may start the timer again
    // when it runs out of time.
    m_syncTimer.stop();
    const QScopedValueRollback syncing(m_syncing, true);
    layoutItems();
}

int VisibleItemsView::placeScrollBar(int height)
{
    QScrollBar *bar = verticalScrollBar();
    const int inSight = viewport()->height();
    bar->setPageStep(inSight);
    // Content of 1000 pixels in a viewport of 300 scrolls from 0 to 700; shorter content gets the
    // range 0 to 0. The value is read after this, once the bar has fitted it to the new range.
    bar->setRange(0, std::max(0, height - inSight));
    return bar->value();
}

QList<QWidget *> VisibleItemsView::shownWidgets() const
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

QWidget *VisibleItemsView::scrollToItem(int index, int top, int bottom, int contentHeight)
{
    QScrollBar *bar = verticalScrollBar();
    const int height = viewport()->height();
    // The range comes before the value: the content may have grown since the last pass, and
    // setValue would stop at the old maximum.
    bar->setRange(0, std::max(0, contentHeight - height));
    // Scrolls no further than needed. With a viewport of 300 at 0, an item at 500..540 moves the
    // bar to 240, and an item already in sight leaves it alone.
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + height)
        bar->setValue(bottom - height);
    const QScopedValueRollback whole(m_whole, true); // the caller wants the widget now
    sync();
    for (const Shown &s : std::as_const(m_shown))
        if (s.index.isValid() && s.index.row() == index)
            return s.widget;
    return nullptr;
}

void VisibleItemsView::showItems(int first, int last, const std::function<QRect(int index)> &rectOf)
{
    QList<Shown> kept;
    QList<bool> has(std::max(0, last - first + 1), false);
    for (const Shown &s : std::as_const(m_shown)) {
        const int index = s.index.isValid() ? s.index.row() : -1;
        // The range tests come first so that has[index - first] is read only within its bounds; a
        // removed row's -1 falls below first. A second widget for the same row is dropped as well.
        if (index < first || index > last || m_stale.contains(s.index) || has[index - first]) {
            drop(s.widget);
            continue; // made again below when in sight
        }
        has[index - first] = true;
        kept.append(s);
    }
    m_stale.clear();
    for (const Shown &s : std::as_const(kept)) {
        s.widget->setGeometry(rectOf(s.index.row()));
        s.widget->show();
    }
    // New widgets, top first, a few milliseconds' worth per turn of the
    // event loop: a screenful of rich rows made at once holds the window for
    // tens of milliseconds. The rest are made on the next turn.
    QElapsedTimer clock;
    clock.start();
    for (int index = first; index <= last; ++index) {
        if (has[index - first])
            continue;
        // The check comes before each new widget, so one slow widget can overrun the limit but not
        // be cut short. What was made so far is kept, and the next pass goes on from the first
        // gap.
        if (!m_whole && clock.elapsed() >= kMakeMsPerTurn) {
            scheduleSync();
            break;
        }
        QWidget *widget = nullptr;
        // A spare was already made for measuring this row's height, so using it saves making the
        // widget twice.
        for (qsizetype i = 0; i < m_spares.size() && !widget; ++i)
            if (m_spares[i].index.isValid() && m_spares[i].index.row() == index)
                widget = m_spares.takeAt(i).widget;
        if (!widget)
            widget = m_make(index);
        widget->setParent(viewport());
        widget->setGeometry(rectOf(index));
        widget->show();
        kept.append({m_model->index(index, 0), widget});
    }
    m_shown = kept;
    // Spares of rows out of sight end here; kept longer, they would pile up as hidden children of
    // the viewport.
    for (const Shown &spare : std::exchange(m_spares, {}))
        drop(spare.widget);
}

void VisibleItemsView::drop(QWidget *widget)
{
    // Later: the tap that led here may still be running in it.
    widget->hide();
    widget->deleteLater();
}

} // namespace ui

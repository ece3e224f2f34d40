#pragma once
// What the scrolling views over a list model that make widgets only for the
// items in sight share: the model and its signals, the widgets in sight and
// the changed ones among them, the deferred pass that places them, and the
// scroll bar. A view says where its items stand (`layoutItems`, which picks
// the items in sight and hands them to `showItems`); an item's widget is made
// when it comes into sight and dropped when it leaves, and a changed item
// (dataChanged) gets a new widget only while it is in sight. New widgets are
// made a few milliseconds' worth per turn of the event loop, top first.
#include <QAbstractScrollArea>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>

#include <functional>

class QAbstractItemModel;

namespace ui {

class VisibleItemsView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // The widget of model row `index`; the view parents it.
    using MakeItem = std::function<QWidget *(int index)>;

    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model; }

protected:
    explicit VisibleItemsView(QWidget *parent = nullptr);

    // Rows were inserted, removed or moved, or the model was reset or laid
    // out anew; by default the items are placed again on the next turn.
    virtual void itemsMoved();
    // Rows topLeft..bottomRight changed; by default their widgets in sight
    // are made again on the next turn.
    virtual void itemsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    // Picks the items in sight and shows them (`showItems`); runs inside sync.
    virtual void layoutItems() = 0;

    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

    // A new way of making widgets: every widget in sight goes.
    void setMakeItem(MakeItem make);
    bool canMakeItems() const { return bool(m_make); }
    // A widget of item `index`, made outside the items in sight (unparented).
    QWidget *makeItem(int index) const { return m_make(index); }
    // Keeps `widget` (made by makeItem and parented to the viewport) to
    // serve as item `index`'s widget in the next pass; dropped after it.
    void keepSpare(int index, QWidget *widget);
    int itemCount() const;
    // The widgets in sight of rows topLeft..bottomRight are made again.
    void markChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void dropAll();
    void scheduleSync();
    // Places the items now.
    void sync();
    // Sets the scroll bar for content of `height` pixels; returns the top in sight.
    int placeScrollBar(int height);
    // The widgets in sight, in model order.
    QList<QWidget *> shownWidgets() const;
    // The widget of item `index`, whose content spans top..bottom, after
    // scrolling it into sight in content of `contentHeight` pixels.
    QWidget *scrollToItem(int index, int top, int bottom, int contentHeight);
    // Keeps the widgets of items first..last that are still current, drops
    // the others, makes the missing ones and places each at `rectOf(index)`.
    void showItems(int first, int last, const std::function<QRect(int index)> &rectOf);

private:
    struct Shown
    {
        QPersistentModelIndex index;
        QWidget *widget;
    };

    static void drop(QWidget *widget);

    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    MakeItem m_make;
    QList<Shown> m_shown;
    QList<Shown> m_spares;
    QList<QPersistentModelIndex> m_stale;
    QTimer m_syncTimer;
    bool m_syncing = false;
    bool m_whole = false; // every widget in sight made in this pass
};

} // namespace ui

#pragma once
// A scrolling list over a list model that draws each row in sight with a
// widget of its own, made when the row comes into sight and dropped when it
// leaves, so a list of tens of thousands of rows costs widgets for a
// screenfull only. The rows keep the looks and the interactions of a
// hand-made row widget (hover, buttons, animations). A changed row
// (dataChanged) gets a new widget only while it is in sight.
//
// Row heights come from `kindOf`: rows of one kind are one height, measured
// once on a widget of that kind, so placing 50,000 rows is one pass of
// additions, no widget per row and no item layout.
//
// With a KeyedListModel under it, a delivery that changed one row rebuilds
// at most that row's widget.
#include "ui/widgets/VisibleItemsView.h"

#include <QHash>

#include <functional>

namespace ui {

class VisibleRowsView : public VisibleItemsView
{
    Q_OBJECT
public:
    // The widget of `row`; the view parents it.
    using MakeRow = std::function<QWidget *(int row)>;
    // Rows of one kind share a height.
    using KindOf = std::function<int(int row)>;

    explicit VisibleRowsView(QWidget *parent = nullptr);

    void setRows(MakeRow make, KindOf kindOf);
    // Asks for no more height than the rows take (a short list followed by
    // something else); off by default.
    void setFitToRows(bool fit);

    // The widgets of the rows in sight, top first.
    QList<QWidget *> rowWidgets() const { return shownWidgets(); }
    template <typename W>
    QList<W *> rowWidgetsOf() const
    {
        QList<W *> out;
        for (QWidget *widget : rowWidgets())
            if (auto *row = qobject_cast<W *>(widget))
                out.append(row);
        return out;
    }
    // The widget of `row` after scrolling it into sight; null for no row.
    QWidget *showRow(int row);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void itemsMoved() override;
    void itemsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) override;
    void layoutItems() override;

private:
    // True when rows first..last still have the heights they are placed with.
    bool heightsKept(int first, int last);
    int heightOfKind(int kind, int row);
    void ensureTops();
    int contentHeight();

    KindOf m_kindOf;
    QHash<int, int> m_heights;
    // Top of each row in the content, and the content's height at the end.
    QList<int> m_tops;
    bool m_topsStale = true;
    bool m_fit = false;
    int m_fitHeight = -1;
};

} // namespace ui

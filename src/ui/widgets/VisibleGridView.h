#pragma once
// A scrolling grid over a list model: the model's rows are the cells, laid
// out a fixed number per line in cells of one size, and only the cells in
// sight have widgets, made when they come into sight and dropped when they
// leave. So a grid of tens of thousands of cells costs widgets for a
// screenful only, and placing them is arithmetic, with no widget and no
// layout per cell.
//
// A changed cell (dataChanged) gets a new widget only while it is in sight;
// cells moved by inserts and removals keep their widgets. With a
// KeyedListModel under it, a delivery that changed one cell rebuilds at most
// that cell's widget.
#include "ui/widgets/VisibleItemsView.h"

#include <QMargins>

#include <functional>

namespace ui {

class VisibleGridView : public VisibleItemsView
{
    Q_OBJECT
public:
    // The widget of the cell of model row `index`; the view parents it.
    using MakeCell = std::function<QWidget *(int index)>;

    struct Grid
    {
        int columns = 1;
        QSize cell;       // every cell's size
        int hSpacing = 0; // between the cells of a line
        int vSpacing = 0; // between lines
        QMargins margins; // around the whole grid
        bool operator==(const Grid &) const = default;
    };

    explicit VisibleGridView(QWidget *parent = nullptr);

    void setCells(MakeCell make);
    // A new cell size makes every cell in sight again.
    void setGrid(const Grid &grid);
    const Grid &grid() const { return m_grid; }

    // The widgets of the cells in sight, in model order.
    QList<QWidget *> cellWidgets() const { return shownWidgets(); }
    // The widget of cell `index` after scrolling it into sight; null for no cell.
    QWidget *showCell(int index);
    // The content's height for the model's cells.
    int contentHeight() const;

protected:
    void layoutItems() override;

private:
    int lines() const;
    int lineStep() const { return m_grid.cell.height() + m_grid.vSpacing; }

    Grid m_grid;
};

} // namespace ui

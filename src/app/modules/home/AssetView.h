#pragma once
// The middle pane of the home screen: "Assets", then the selected network's
// assets with the selected wallet's balances, and on the own network the
// line that leads to the token import. The rows are a keyed model (by
// ticker, as the controller lists them) under a view that makes widgets for
// the rows in sight; a row's widget is made again only when it changed.
#include <QList>
#include <QWidget>

#include "app/modules/home/HomeRows.h"
#include "ui/widgets/KeyedListModel.h"

class AssetItem;
class HomeController;
namespace ui {
class VisibleRowsView;
}

class AssetView : public QWidget
{
    Q_OBJECT
public:
    explicit AssetView(HomeController *controller, QWidget *parent = nullptr);

    using RowModel = ui::KeyedListModel<home_rows::AssetRow, QString>;

    // The row widgets in sight, top first.
    QList<AssetItem *> items() const;
    const RowModel &rows() const { return *m_model; }
    void refresh();

private:
    AssetItem *makeItem(int row);

    HomeController *m_controller;
    RowModel *m_model;
    ui::VisibleRowsView *m_list;
    QWidget *m_importLine;
};

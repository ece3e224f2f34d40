#pragma once
// The middle pane of the home screen: "Assets", then the selected network's
// assets with the selected wallet's balances, and on the own network the
// line that leads to the token import. Rows are made again only when what
// they show changed.
#include <QList>
#include <QWidget>

#include "app/modules/home/HomeRows.h"

class AssetItem;
class HomeController;
class QVBoxLayout;

class AssetView : public QWidget
{
    Q_OBJECT
public:
    explicit AssetView(HomeController *controller, QWidget *parent = nullptr);

    QList<AssetItem *> items() const { return m_items; }
    void refresh();

private:
    HomeController *m_controller;
    QVBoxLayout *m_list;
    QWidget *m_content;
    QList<AssetItem *> m_items;
    QWidget *m_importLine = nullptr;
    QList<home_rows::AssetRow> m_rows;
    bool m_showsImport = false;
    bool m_built = false;
};

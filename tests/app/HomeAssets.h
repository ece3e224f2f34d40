#pragma once
// The home screen's asset rows, found and picked the way a user sees them.
// The list builds only the rows in sight and lays them out again as its rows
// change, so a row found a moment ago may be hidden or elsewhere by the press.
#include <QString>

#include "app/modules/home/AssetItem.h"
#include "app/modules/home/AssetView.h"
#include "app/modules/home/HomeController.h"
#include "app/modules/home/HomeView.h"

namespace home_test {

// The shown row of the asset with `ticker`, or null.
inline AssetItem *shownAsset(HomeView *view, const QString &ticker)
{
    if (!view)
        return nullptr;
    for (AssetItem *item : view->assetView()->items())
        if (item->row().ticker == ticker && item->isVisible())
            return item;
    return nullptr;
}

// The asset with `ticker` is the selected one.
inline bool assetSelected(HomeView *view, const QString &ticker)
{
    return view && view->controller()->selectedAsset() && view->controller()->selectedAsset()->ticker == ticker;
}

} // namespace home_test

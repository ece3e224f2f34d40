#pragma once
#include "app/modules/home/HomeController.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the screen of "/home" is built.
class HomeView : public PlaceholderView<HomeController>
{
public:
    HomeView() : PlaceholderView(QStringLiteral("Home")) {}
};

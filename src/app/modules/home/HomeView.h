#pragma once
#include "app/modules/home/HomeController.h"
#include "app/routing/ControllerRegistry.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the screen of "/home" is built: draws the
// controller's state and forwards input to it.
class HomeView : public PlaceholderPage
{
    Q_OBJECT
public:
    HomeView() : PlaceholderPage(QStringLiteral("Home")), m_controller(findController<HomeController>()) {}
    HomeController *controller() const { return m_controller; }

private:
    HomeController *m_controller;
};

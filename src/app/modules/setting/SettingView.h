#pragma once
#include "app/modules/setting/SettingController.h"
#include "app/routing/ControllerRegistry.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the screen of "/setting" is built: draws the
// controller's state and forwards input to it.
class SettingView : public PlaceholderPage
{
    Q_OBJECT
public:
    SettingView() : PlaceholderPage(QStringLiteral("Settings")), m_controller(findController<SettingController>()) {}
    SettingController *controller() const { return m_controller; }

private:
    SettingController *m_controller;
};

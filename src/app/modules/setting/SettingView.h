#pragma once
#include "app/modules/setting/SettingController.h"
#include "app/shell/PlaceholderPage.h"

// Placeholder until the screen of "/setting" is built.
class SettingView : public PlaceholderView<SettingController>
{
public:
    SettingView() : PlaceholderView(QStringLiteral("Settings")) {}
};

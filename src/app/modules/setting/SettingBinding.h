#pragma once
#include "app/modules/setting/SettingController.h"
#include "app/routing/ControllerRegistry.h"

// Registers the controllers of "/setting", each built on first lookup.
struct SettingBinding
{
    static void dependencies(BindingScope &scope) { scope.lazyPut<SettingController>(); }
};

#pragma once
#include "app/modules/home/HomeController.h"
#include "app/routing/ControllerRegistry.h"

// Registers the controllers of "/home", each built on first lookup.
struct HomeBinding
{
    static void dependencies(BindingScope &scope) { scope.lazyPut<HomeController>(); }
};

#pragma once
#include "app/modules/splash/SplashController.h"
#include "app/routing/ControllerRegistry.h"

// Registers the controller of "/splash", built on first lookup.
struct SplashBinding
{
    static void dependencies(BindingScope &scope) { scope.lazyPut<SplashController>(); }
};

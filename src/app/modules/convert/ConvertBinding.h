/*
 * Hands the three tab controllers and the screen's own to the scope as lazy entries, so that
 * ConvertController and the view can find the tabs through the registry.
 */
#pragma once
#include "app/modules/convert/ConvertController.h"
#include "app/modules/convert/bridge/BridgeController.h"
#include "app/modules/convert/stake/StakeController.h"
#include "app/modules/convert/swap/SwapController.h"
#include "app/routing/ControllerRegistry.h"

// Registers the controllers of "/convert", each built on first lookup.
struct ConvertBinding
{
    static void dependencies(BindingScope &scope)
    {
        scope.lazyPut<StakeController>();
        scope.lazyPut<BridgeController>();
        scope.lazyPut<SwapController>();
        scope.lazyPut<ConvertController>();
    }
};

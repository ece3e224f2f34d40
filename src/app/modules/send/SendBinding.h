#pragma once
#include "app/modules/send/SendController.h"
#include "app/routing/ControllerRegistry.h"

// Registers the controllers of "/send", each built on first lookup.
struct SendBinding
{
    static void dependencies(BindingScope &scope) { scope.lazyPut<SendController>(); }
};

#pragma once
#include "app/modules/node/NodeController.h"
#include "app/routing/ControllerRegistry.h"

// Registers the controllers of "/node", each built on first lookup.
struct NodeBinding
{
    static void dependencies(BindingScope &scope) { scope.lazyPut<NodeController>(); }
};

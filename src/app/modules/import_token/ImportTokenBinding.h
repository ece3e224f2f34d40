#pragma once
#include "app/modules/import_token/ImportTokenController.h"
#include "app/routing/ControllerRegistry.h"

// Registers the controllers of "/import-token", each built on first lookup.
struct ImportTokenBinding
{
    static void dependencies(BindingScope &scope) { scope.lazyPut<ImportTokenController>(); }
};

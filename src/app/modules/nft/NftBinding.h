#pragma once
#include "app/modules/nft/NftController.h"
#include "app/routing/ControllerRegistry.h"

// Registers the controllers of "/nft", each built on first lookup.
struct NftBinding
{
    static void dependencies(BindingScope &scope) { scope.lazyPut<NftController>(); }
};

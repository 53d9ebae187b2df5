/*
 * Registers the character-side components by name and, in a separate call, the loader for
 * character data.
 */
#include "game/puzzle/PuzzleCharComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/puzzle/BaseCharDataHolder.h"
#include "game/puzzle/CharController.h"
#include "game/puzzle/CharMovePoint.h"
#include "game/puzzle/DragTresholdUtil.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/puzzle/ItemHolding.h"

namespace figura {

// Each string equals its class name. It is the key the class is registered under, so renaming a
// class must not change it unnoticed.
void RegisterPuzzleCharComponents(engine::ComponentRegistry& registry) {
    registry.Register<CharController>("CharController");
    registry.Register<CharMovePoint>("CharMovePoint");
    registry.Register<BasicEvent>("BasicEvent");
    registry.Register<GrabAndMove>("GrabAndMove");
    registry.Register<ItemHolding>("ItemHolding");
    registry.Register<DragTresholdUtil>("DragTresholdUtil");
}

// Takes the asset store, not the component registry, and leaves the work to BaseCharDataHolder.
void RegisterPuzzleCharLoaders(engine::Assets& assets) { BaseCharDataHolder::RegisterLoader(assets); }

} // namespace figura

/*
 * Adds the game's own component types to the registry. GameApp does this after the engine's types
 * and before loading content, since the scene is built from that registry.
 */
#include "app/GameSetup.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/flow/FlowComponents.h"
#include "game/puzzle/PuzzleCharComponents.h"
#include "game/puzzle/PuzzleShapeComponents.h"
#include "game/select/SelectComponents.h"
#include "game/services/CrossAdsEvent.h"
#include "game/services/ServiceComponents.h"
#include "game/show/ShowComponents.h"

namespace figura {

void RegisterGame(engine::ComponentRegistry& registry) {
    RegisterFlowComponents(registry);
    RegisterPuzzleCharComponents(registry);
    RegisterPuzzleShapeComponents(registry);
    RegisterShowComponents(registry);
    RegisterSelectComponents(registry);
    RegisterServiceComponents(registry);
    // Registered directly, under the name given in the string.
    registry.Register<CrossAdsEvent>("CrossAdsEvent");
}

} // namespace figura
